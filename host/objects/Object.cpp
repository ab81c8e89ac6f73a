/*
 * Hands out slots in one process-wide table so that an id of index and generation can be turned
 * back into a pointer. The constructor claims a slot, ReleaseIdentity empties it and raises its
 * generation, and ResolveObject gives a pointer only while the generations still match.
 */
#include "host/objects/Object.h"

#include <vector>

namespace Host {
namespace {
struct Slot {
  Object* object = nullptr;
  std::uint32_t generation = 1;
};
struct Registry {
  std::vector<Slot> slots{Slot{}};  // slot 0 is never used
  std::vector<std::uint32_t> freeSlots;
};
Registry& Reg() {
  static Registry r;
  return r;
}
}  // namespace

Object::Object() {
  auto& r = Reg();
  std::uint32_t index;
  if (!r.freeSlots.empty()) {
    index = r.freeSlots.back();
    r.freeSlots.pop_back();
  } else {
    index = static_cast<std::uint32_t>(r.slots.size());
    r.slots.push_back(Slot{});
  }
  r.slots[index].object = this;
  mId = ObjectId{index, r.slots[index].generation};
}

Object::~Object() { ReleaseIdentity(); }

void Object::ReleaseIdentity() {
  // The destructor may run after an earlier release; the id is null by then and the slot is left
  // alone.
  if (mId.IsNull()) return;
  auto& r = Reg();
  Slot& s = r.slots[mId.index];
  if (s.object == this && s.generation == mId.generation) {
    s.object = nullptr;
    // Generations never reach 0, which marks "no object".
    if (++s.generation == 0) s.generation = 1;
    r.freeSlots.push_back(mId.index);
  }
  mId = {};
}

namespace detail {
Object* ResolveObject(ObjectId id) {
  auto& r = Reg();
  if (id.index >= r.slots.size()) return nullptr;
  const Slot& s = r.slots[id.index];
  return s.generation == id.generation ? s.object : nullptr;
}
}  // namespace detail

}  // namespace Host
