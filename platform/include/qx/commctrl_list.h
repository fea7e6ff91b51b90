/* Filled in by its owner; see the README for who owns which part of the platform. */
#pragma once
#include "windef.h"
