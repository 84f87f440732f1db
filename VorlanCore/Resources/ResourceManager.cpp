/*
 * Keeps a stack of resource files with the application image at the bottom and looks resources up
 * newest file first. It collects changed resources and hands them over in one batched save.
 */
#include "Resources/ResourceManager.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "Resources/OriginalResources.h"

namespace {
// The reference number that openSoundFile reports for the sound image.
constexpr int64_t soundFileRefNum = 2;
}

ResourceManager::ResourceManager() {
    files.push_back(std::make_shared<ResourceFile>(OriginalResources::app()));
}

std::shared_ptr<Resource> ResourceManager::get(const std::string& type, int64_t id) const {
    // Reverse iteration makes the most recently opened file win for a shared type and id.
    for (auto file = files.rbegin(); file != files.rend(); ++file) {
        if (std::shared_ptr<Resource> found = (*file)->find(type, id)) return found;
    }
    return nullptr;
}

int64_t ResourceManager::count(const std::string& type) const {
    int64_t total = 0;
    // Sums over every file, so a type and id present in two files counts twice, although get
    // returns only one of them.
    for (const auto& file : files) total += file->count(type);
    return total;
}

void ResourceManager::changedResource(const std::shared_ptr<Resource>& resource) {
    assert(resource && "changedResource: pass a resource, not null");
    // Compares pointers, not contents, so two distinct objects with equal data are both kept.
    if (std::find(changed.begin(), changed.end(), resource) == changed.end())
        changed.push_back(resource);
}

void ResourceManager::updateResFile() {
    if (changed.empty()) return;
    // The list is taken before the call, so a save action that marks more resources starts a
    // new list instead of having them cleared unseen.
    const std::vector<std::shared_ptr<Resource>> marked = std::move(changed);
    // A moved-from vector is left in an unspecified state; clear makes it empty for certain.
    changed.clear();
    if (save) save(marked);
}

int64_t ResourceManager::openSoundFile() {
    if (!soundFilePresent) return -1;
    files.push_back(std::make_shared<ResourceFile>(OriginalResources::sounds()));
    return soundFileRefNum;
}

void ResourceManager::restore(const std::string& type, int64_t id,
                              const std::vector<uint8_t>& data) {
    const std::shared_ptr<Resource> resource = get(type, id);
    // The length must match exactly; the bytes are copied into the existing object, so every
    // holder sees them.
    if (!resource || resource->data.size() != data.size()) return;
    resource->data = data;
}
