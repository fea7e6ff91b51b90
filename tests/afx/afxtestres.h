// Resource ids of the class-library tests.
#pragma once

#define IDS_TEST_HELLO 101
#define IDS_TEST_FORMAT 102
#define IDS_TEST_ACCENTED 103
#define IDS_TEST_LONG 104
#define IDS_TEST_MISSING 199
