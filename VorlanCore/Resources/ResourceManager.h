#pragma once
// ResourceManager: the game's open resource files and the resources it has changed.
//
// `files` is searched newest first, so a file opened later overrides an earlier one for the same
// type and id. The manager starts with the program's application image; `openSoundFile` adds the
// sound image. When the game edits a resource in place (a high-score table, the date of today's
// table) it marks it with `changedResource` and then calls `updateResFile`, which hands every
// marked resource to `save` at once; the Toolbox installs a `save` that forwards them to the
// host, and at the next start the host's saved copies come back through `restore`.
//
// Game thread only; `save` runs synchronously inside `updateResFile`.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Resources/Resource.h"
#include "Resources/ResourceFile.h"

class ResourceManager {
public:
    // The open files, oldest first. Tests and tools may append their own files; the game only
    // ever grows this list through `openSoundFile`.
    std::vector<std::shared_ptr<ResourceFile>> files;

    // Resources marked since the last update, each object at most once, in marking order.
    // Changed only through `changedResource` and `updateResFile`.
    std::vector<std::shared_ptr<Resource>> changed;

    // Where `updateResFile` sends the changed resources; may be empty.
    std::function<void(const std::vector<std::shared_ptr<Resource>>&)> save;

    // Whether `openSoundFile` may open the sound image.
    bool soundFilePresent = true;

    // A manager holding the application image as its one file.
    ResourceManager();

    // The resource of that type and id from the newest file that has one; null when none has.
    // The same object every time, so edits to its data are seen by every holder.
    std::shared_ptr<Resource> get(const std::string& type, int64_t id) const;

    // The number of resources of that type, summed over all files.
    int64_t count(const std::string& type) const;

    // Marks a resource as changed; marking the same object again does nothing.
    void changedResource(const std::shared_ptr<Resource>& resource);

    // Hands the changed resources to `save` in one call (none: no call) and forgets them, also
    // when no `save` is installed.
    void updateResFile();

    // Opens the sound image as a new file and returns its reference number 2, or -1 when
    // `soundFilePresent` is false. Every call adds another copy.
    int64_t openSoundFile();

    // Replaces the data of the resource `get(type, id)` with saved bytes of the same length.
    // A saved resource that matches nothing, or whose length differs (a table from another
    // layout), is ignored.
    void restore(const std::string& type, int64_t id, const std::vector<uint8_t>& data);
};
