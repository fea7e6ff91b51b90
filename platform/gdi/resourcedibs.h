// Bitmap resources decoded once: windows that load the same bitmap each time they are made
// share the decoded pixels.
#pragma once

#include "dibdecoder.h"

#include <cstddef>
#include <memory>

namespace qx::gdi {

// The packed DIB of a resource, decoded, or null when it does not decode.
std::shared_ptr<const DecodedDib> DecodeResourceDib(const void* data, size_t size);

} // namespace qx::gdi
