# korvo_jni_headers: jni.h. The NDK has its own. Elsewhere the build machine's JDK serves every target, since the
# header takes its integer widths from the compiler.
add_library(korvo_jni_headers INTERFACE)
if(NOT ANDROID)
    find_program(KORVO_JAVAC javac HINTS ENV JAVA_HOME PATH_SUFFIXES bin NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    file(REAL_PATH ${KORVO_JAVAC} javac)
    cmake_path(SET jdk_include NORMALIZE ${javac}/../../include)
    find_path(KORVO_JNI_INCLUDE_DIR jni.h HINTS ${jdk_include} NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    target_include_directories(korvo_jni_headers SYSTEM INTERFACE ${KORVO_JNI_INCLUDE_DIR} ${KORVO_JNI_INCLUDE_DIR}/linux)
endif()

if(KORVO_BUILD_JAVA)
    find_package(Java 11 REQUIRED COMPONENTS Development)
    include(UseJava)
    set(CMAKE_JAVA_COMPILE_FLAGS -encoding UTF-8 -Xlint:all,-options,-path -Werror)
endif()
