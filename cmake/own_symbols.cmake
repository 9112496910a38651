# Copies INPUT to OUTPUT with every symbol that it defines, local ones included, renamed to PREFIX followed by
# its name, except ENTRY.
# Run by korvo_add_avx2_object; NM, OBJCOPY, ENTRY, PREFIX, INPUT and OUTPUT are given with -D.
execute_process(COMMAND ${NM} --defined-only --format=posix ${INPUT}
    OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" lines "${listing}")
set(renames "")
set(entry_found OFF)
foreach(line IN LISTS lines)
    string(REGEX MATCH "^[^ ]+" symbol "${line}")
    if(symbol STREQUAL ENTRY)
        set(entry_found ON)
    elseif(symbol)
        string(APPEND renames "${symbol} ${PREFIX}${symbol}\n")
    endif()
endforeach()
if(NOT entry_found)
    message(FATAL_ERROR "${INPUT} does not define ${ENTRY}")
endif()
file(WRITE ${OUTPUT}.renames "${renames}")
execute_process(COMMAND ${OBJCOPY} --redefine-syms=${OUTPUT}.renames ${INPUT} ${OUTPUT} COMMAND_ERROR_IS_FATAL ANY)
