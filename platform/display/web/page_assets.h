// The page's files, embedded in the library at build time.
#pragma once

#include <string>
#include <string_view>

namespace qx::web {

struct PageAsset {
    const char* contentType;
    std::string text;
};

// The file served at `path` ("/", "/display.js", "/display.css"), or null.
const PageAsset* FindPageAsset(std::string_view path);

} // namespace qx::web
