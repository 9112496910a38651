# korvo_add_avx2_object(NAME SOURCE source ENTRY symbol [USES target...])
#
# Builds SOURCE for AVX2 into the object file that ${NAME_OBJECT} names, for the targets that link it to add as a
# source. Every inline function and template of the headers that SOURCE includes is compiled there for AVX2 too,
# and the linker keeps one copy of each for the whole program: it could keep this one for files built for the
# baseline, and a processor without AVX2 would then fault in ordinary code. So every symbol that the object
# defines is renamed into a space of its own, korvo_avx2., except ENTRY, which the rest of the program calls
# only where the processor has AVX2. Give ENTRY C linkage, so that its name here is the one in the source.
#
# The renaming gives the object its own copy of everything that it shares with the rest of the program, data
# included: a function-local static or an inline variable of a header that SOURCE uses would be split in two,
# and neither half would see what is written to the other. So SOURCE must not use one that is ever written.
set(KORVO_AVX2_PREFIX "korvo_avx2.")

function(korvo_add_avx2_object name)
    cmake_parse_arguments(PARSE_ARGV 1 WIDE "" "SOURCE;ENTRY" USES)
    add_library(${name}_compiled OBJECT ${WIDE_SOURCE})
    target_include_directories(${name}_compiled PRIVATE ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name}_compiled PRIVATE ${WIDE_USES})
    target_compile_options(${name}_compiled PRIVATE -mavx2)

    set(object ${CMAKE_CURRENT_BINARY_DIR}/${name}.o)
    add_custom_command(OUTPUT ${object}
        COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DOBJCOPY=${CMAKE_OBJCOPY} -DENTRY=${WIDE_ENTRY}
                -DPREFIX=${KORVO_AVX2_PREFIX} -DINPUT=$<TARGET_OBJECTS:${name}_compiled> -DOUTPUT=${object}
                -P ${PROJECT_SOURCE_DIR}/cmake/own_symbols.cmake
        DEPENDS ${name}_compiled $<TARGET_OBJECTS:${name}_compiled> ${PROJECT_SOURCE_DIR}/cmake/own_symbols.cmake
        COMMENT "Renaming what ${WIDE_SOURCE} defines into ${KORVO_AVX2_PREFIX}"
        VERBATIM)
    set_source_files_properties(${object} PROPERTIES EXTERNAL_OBJECT ON GENERATED ON)
    add_custom_target(${name} DEPENDS ${object})
    set(${name}_OBJECT ${object} PARENT_SCOPE)
endfunction()
