include(${CMAKE_CURRENT_LIST_DIR}/avx2.cmake)

# korvo_add_layer(NAME [USES target...] [AVX2_SOURCE file AVX2_ENTRY symbol])
#
# Makes the object library korvo_NAME of every source file in and below the current folder, and adds it to
# the library. USES names the layers beneath it and the system libraries it calls. AVX2_SOURCE is built apart
# for AVX2 on x86-64 (see korvo_add_avx2_object), and not at all elsewhere.
function(korvo_add_layer name)
    cmake_parse_arguments(PARSE_ARGV 1 LAYER "" "AVX2_SOURCE;AVX2_ENTRY" USES)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp)
    if(LAYER_AVX2_SOURCE)
        list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${LAYER_AVX2_SOURCE})
        if(KORVO_X86_64)
            korvo_add_avx2_object(korvo_${name}_avx2 SOURCE ${LAYER_AVX2_SOURCE} ENTRY ${LAYER_AVX2_ENTRY}
                USES ${LAYER_USES})
            target_sources(KorvoCodecVX PRIVATE ${korvo_${name}_avx2_OBJECT})
            target_sources(korvo_static PRIVATE ${korvo_${name}_avx2_OBJECT})
        endif()
    endif()
    add_library(korvo_${name} OBJECT ${sources})
    target_include_directories(korvo_${name} PUBLIC ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(korvo_${name} PUBLIC ${LAYER_USES})
    # An exported function whose definition strays from its declaration would silently become an overload.
    target_compile_options(korvo_${name} PRIVATE
        $<IF:$<CXX_COMPILER_ID:GNU>,-Wmissing-declarations,-Wmissing-prototypes>)
    target_link_libraries(KorvoCodecVX PRIVATE korvo_${name})
    target_link_libraries(korvo_static PUBLIC korvo_${name})
endfunction()
