// The two caches behind `GetProject`, under their one lock: prepared projects and
// cell-map textures by key, both held weakly. Expired entries stay until a purge, run
// when the count has moved by more than fifteen since the last one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "puppet/articulated/shared.h"

class D3DTexture;

namespace quenlow::articulated::shared {

struct Fnv1a {
    size_t operator()(const std::string& key) const noexcept {
        uint32_t h = 0x811C9DC5u;
        for (unsigned char c : key) h = (h ^ c) * 16777619u;
        return h;
    }
};

template <class T>
using WeakCache = std::unordered_map<std::string, std::weak_ptr<T>, Fnv1a>;

template <class T>
WeakCache<T> MakeCache() {
    WeakCache<T> cache(8);
    cache.max_load_factor(1.0f);
    return cache;
}

struct Caches {
    std::recursive_mutex lock;
    WeakCache<const Project> projects = MakeCache<const Project>();
    WeakCache<D3DTexture> textures = MakeCache<D3DTexture>();
    size_t count_at_purge = 0;
    // The two folders keys are made relative to, and the program folder they belong to.
    std::string prefix_program;
    std::string articulated_folder, data_root;
};

Caches& TheCaches();

}  // namespace quenlow::articulated::shared
