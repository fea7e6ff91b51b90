# qx_machine_domain(VAR): the machine's domain as the store names it: $QX_DOMAIN at configure
# time, else the system's domain name, else "WORKGROUP".
function(qx_machine_domain var)
    set(domain "$ENV{QX_DOMAIN}")
    if(domain STREQUAL "")
        execute_process(COMMAND domainname OUTPUT_VARIABLE domain
            OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
        if(failed OR domain STREQUAL "(none)")
            set(domain "")
        endif()
    endif()
    if(domain STREQUAL "")
        set(domain "WORKGROUP")
    endif()
    string(REPLACE "\\" "\\\\" domain "${domain}")
    string(REPLACE "\"" "\\\"" domain "${domain}")
    set(${var} "${domain}" PARENT_SCOPE)
endfunction()
