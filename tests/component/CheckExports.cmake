# Fails unless the dynamic symbol table of LIBRARY defines exactly the component's eight entry
# points. Run as: cmake -DNM=<nm> -DLIBRARY=<path> -P CheckExports.cmake
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
    OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(found)
foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] " "" symbol "${line}")
    list(APPEND found ${symbol})
endforeach()
list(SORT found)
set(expected
    CreateQXComp DeleteQXComp GetQXCompMethods
    _ZN7CQXComp12NotificationEtjPm _ZN7CQXComp12SetIfHandlerEPFijtmmE
    _ZN7CQXCompC1Ev _ZN7CQXCompD1Ev _ZN7CQXCompaSERKS_)
list(SORT expected)
if(NOT found STREQUAL expected)
    message(FATAL_ERROR "exports of ${LIBRARY}:\n  ${found}\nexpected:\n  ${expected}")
endif()
message(STATUS "exports of ${LIBRARY}: the eight entry points")
