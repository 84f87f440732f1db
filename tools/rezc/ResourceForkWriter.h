#pragma once
// writeResourceFork: lays resources out as a resource-fork image, the inverse of ResourceFile.
//
// Layout: the 16-byte header; zeros up to offset 256, where the data area starts (the classic
// place); the data area, one 4-byte length and the bytes per resource; then the map: the header
// copy, the reserved words, the type list right after the map header, every reference list
// after it, and the name list last. Types are ordered by their four code bytes and ids
// ascending within a type, and the data area follows the same order, so the output depends only
// on the set of resources. An empty set gives a valid image whose type count is 0xFFFF (none).
//
// Fails when a type code or name cannot be written (not four Mac OS Roman bytes, a name over 255
// bytes), when two resources share a type and id, or when the image outgrows its offsets (a data
// area past 16 MiB, a map past 64 KiB).

#include <cstdint>
#include <vector>

#include "Resources/Resource.h"
#include "Result.h"

constexpr int64_t resourceForkDataStart = 256;

Result<std::vector<uint8_t>> writeResourceFork(const std::vector<Resource>& resources);
