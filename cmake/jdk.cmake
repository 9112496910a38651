# korvo_jni_headers: jni.h. The NDK has its own. Elsewhere the build machine's JDK serves every target, since the
# header takes its integer widths from the compiler. The JNI bindings are part of every build, so a JDK is needed
# even where KORVO_BUILD_JAVA leaves out the jars.
add_library(korvo_jni_headers INTERFACE)
if(NOT ANDROID)
    set(missing_jdk "Korvo needs a JDK 11 or later, also with KORVO_BUILD_JAVA off, since its JNI bindings \
include the JDK's jni.h: install one, or point JAVA_HOME at it")
    find_program(KORVO_JAVAC javac HINTS ENV JAVA_HOME PATH_SUFFIXES bin NO_CMAKE_FIND_ROOT_PATH)
    if(NOT KORVO_JAVAC)
        message(FATAL_ERROR "${missing_jdk} (no javac found)")
    endif()
    file(REAL_PATH ${KORVO_JAVAC} javac)
    cmake_path(SET jdk_include NORMALIZE ${javac}/../../include)
    find_path(KORVO_JNI_INCLUDE_DIR jni.h HINTS ${jdk_include} NO_CMAKE_FIND_ROOT_PATH)
    if(NOT KORVO_JNI_INCLUDE_DIR)
        message(FATAL_ERROR "${missing_jdk} (no jni.h beside ${javac})")
    endif()
    target_include_directories(korvo_jni_headers SYSTEM INTERFACE ${KORVO_JNI_INCLUDE_DIR} ${KORVO_JNI_INCLUDE_DIR}/linux)
endif()

if(KORVO_BUILD_JAVA)
    find_package(Java 11 REQUIRED COMPONENTS Development)
    include(UseJava)
    set(CMAKE_JAVA_COMPILE_FLAGS -encoding UTF-8 -Xlint:all,-options,-path -Werror)
endif()
