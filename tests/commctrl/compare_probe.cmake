# Runs the platform probe and compares its transcript with the reference, line by line.
# -DPROBE=<probe program> -DEXPECTED=<reference transcript>
#
# Left out of the comparison: the lines where the reference itself differs from the real
# platform, and the custom-draw, item-changing and tip notifications (codes -12, -100, -150),
# which depend on painting details.
cmake_minimum_required(VERSION 3.20)

set(EXEMPT_KEYS
    button.push.disabled_click.notify
    combo.cursel.after_bad_set
    edit.char_past_limit.notify)

execute_process(COMMAND ${PROBE} OUTPUT_VARIABLE actual RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "platform probe failed: ${result}")
endif()
file(READ ${EXPECTED} expected)

function(normalise text out)
    string(REPLACE "\r" "" text "${text}")
    string(REGEX REPLACE "N[0-9]+:code-(12|100|150);" "" text "${text}")
    string(REPLACE ";" "," text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(kept)
    foreach(line IN LISTS lines)
        if(line STREQUAL "")
            continue()
        endif()
        string(REGEX REPLACE " = .*" "" key "${line}")
        if(NOT key IN_LIST EXEMPT_KEYS)
            list(APPEND kept "${line}")
        endif()
    endforeach()
    set(${out} "${kept}" PARENT_SCOPE)
endfunction()

normalise("${actual}" actual_lines)
normalise("${expected}" expected_lines)
set(differences 0)
foreach(line IN LISTS expected_lines)
    if(NOT line IN_LIST actual_lines)
        string(REGEX REPLACE " = .*" "" key "${line}")
        set(got "(missing)")
        foreach(candidate IN LISTS actual_lines)
            if(candidate MATCHES "^${key} = ")
                set(got "${candidate}")
            endif()
        endforeach()
        message("expected: ${line}\n     got: ${got}")
        math(EXPR differences "${differences} + 1")
    endif()
endforeach()
list(LENGTH actual_lines actual_count)
list(LENGTH expected_lines expected_count)
if(NOT actual_count EQUAL expected_count)
    message("the transcript has ${actual_count} lines, the reference ${expected_count}")
    math(EXPR differences "${differences} + 1")
endif()
if(differences GREATER 0)
    message(FATAL_ERROR "platform probe: ${differences} difference(s) from the reference")
endif()
message("platform probe: every compared line matches the reference")
