// The product's name as every menu shows it on its first line.
#pragma once

inline constexpr const char* kProductTitle = "QUILLANE";
