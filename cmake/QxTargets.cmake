# Helpers shared by every folder's CMakeLists.

# Our own code builds with warnings as errors.
function(qx_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# Code that includes Boost.Asio: under ThreadSanitizer GCC warns that Asio's memory fences
# are not understood (-Wtsan); that is Asio's own code, so the warning is not an error there.
function(qx_asio_user target)
    if(QX_SANITIZE MATCHES "thread")
        target_compile_options(${target} PRIVATE -Wno-tsan)
    endif()
endfunction()

# A GoogleTest program of one folder, registered with CTest test by test.
# qx_test(NAME src... [LIBS lib...])
function(qx_test name)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
    qx_warnings(${name})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main GTest::gmock)
    include(GoogleTest)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QX_BUILD_DIR=${CMAKE_BINARY_DIR}")
endfunction()
