# korvo_add_layer(NAME [USES target...])
#
# Makes the object library korvo_NAME of every source file in and below the current folder, and adds it to
# the library. USES names the layers beneath it and the system libraries it calls.
function(korvo_add_layer name)
    cmake_parse_arguments(PARSE_ARGV 1 LAYER "" "" USES)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp)
    add_library(korvo_${name} OBJECT ${sources})
    target_include_directories(korvo_${name} PUBLIC ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(korvo_${name} PUBLIC ${LAYER_USES})
    # An exported function whose definition strays from its declaration would silently become an overload.
    target_compile_options(korvo_${name} PRIVATE
        $<IF:$<CXX_COMPILER_ID:GNU>,-Wmissing-declarations,-Wmissing-prototypes>)
    target_link_libraries(KorvoCodecVX PRIVATE korvo_${name})
    target_link_libraries(korvo_static PUBLIC korvo_${name})
endfunction()
