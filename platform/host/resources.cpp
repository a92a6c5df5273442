/*
 * Holds resource bytes in memory by type and name; names match in any case, types only exactly.
 */
#include "platform/resources.h"

#include <map>
#include <utility>

#include "platform/sjis.h"

namespace platform::resources {
namespace {
// type -> upper-cased name -> bytes
std::map<std::string, std::map<std::string, std::vector<uint8_t>>> REGISTRY;
}  // namespace

void Register(const std::string& type, const std::string& nameSjis, std::vector<uint8_t> data) {
    // A second registration under the same type and name replaces the bytes.
    REGISTRY[type][sjis::Upper(nameSjis)] = std::move(data);
}

void ClearAll() { REGISTRY.clear(); }

// The pointer leads into the registry itself, so ClearAll leaves it dangling.
const std::vector<uint8_t>* Find(const std::string& type, const std::string& nameSjis) {
    auto t = REGISTRY.find(type);
    if (t == REGISTRY.end()) return nullptr;
    auto n = t->second.find(sjis::Upper(nameSjis));
    return n == t->second.end() ? nullptr : &n->second;
}

}  // namespace platform::resources
