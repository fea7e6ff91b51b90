# Fails when a CMakeLists.txt of the repository adds one of our own folders only if its list
# exists: a lost list would then drop a whole library or test program without a word, where a
# plain add_subdirectory stops the configuration.   cmake -DROOT=<source dir> -P BuildLists.cmake
file(GLOB_RECURSE lists RELATIVE ${ROOT} ${ROOT}/CMakeLists.txt ${ROOT}/*/CMakeLists.txt)
set(found "")
foreach(list IN LISTS lists)
    if(list MATCHES "^build")
        continue()
    endif()
    file(STRINGS ${ROOT}/${list} guards REGEX "if[ ]*\\([ ]*EXISTS[^)]*CMakeLists\\.txt")
    foreach(guard IN LISTS guards)
        string(STRIP "${guard}" guard)
        string(APPEND found "\n  ${list}: ${guard}")
    endforeach()
endforeach()
if(found)
    message(FATAL_ERROR "folders added only when their list exists:${found}")
endif()
