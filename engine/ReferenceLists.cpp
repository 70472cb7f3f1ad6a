/*
 * Keeps references in one realloc'd slot array: ResizeSlots does the reallocation and nulls new
 * slots, SetCapacity and SetCount keep Count within Capacity and call Release on each entry they
 * drop, and Delete closes the gap by shifting or by moving the last entry in.
 */
#include "engine/ReferenceLists.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace quelma {

TCustomQuickList::~TCustomQuickList() {
  std::free(Items);
}

void* TCustomQuickList::Pop() {
  // No Release here, so the entry passes to the caller even in an owning list.
  if (Count <= 0)
    return nullptr;
  --Count;
  return Items[Count];
}

void TCustomQuickList::Clear() {
  SetCount(0);
  SetCapacity(0);
}

int32_t TCustomQuickList::GrownCapacity() const {
  // Capacity 0 grows to 16, 64 to 80, 80 to 100.
  return Capacity <= 64 ? Capacity + 16 : Capacity + Capacity / 4;
}

void TCustomQuickList::ResizeSlots(int32_t n) {
  if (n <= 0) {
    std::free(Items);
    Items = nullptr;
    Capacity = 0;
    return;
  }
  void** p = static_cast<void**>(std::realloc(Items, sizeof(void*) * static_cast<size_t>(n)));
  // A failed realloc leaves the old array and Items untouched, so the list stays usable after the
  // throw.
  if (!p)
    throw std::bad_alloc();
  Items = p;
  if (n > Capacity)
    std::memset(Items + Capacity, 0, sizeof(void*) * static_cast<size_t>(n - Capacity));
  Capacity = n;
}

// --- TQuickList ------------------------------------------------------------

TQuickList::TQuickList(bool ordered, int32_t capacity) : TCustomQuickList(ordered) {
  if (capacity > 0)
    ResizeSlots(capacity);
}

TQuickList::~TQuickList() {
  // Release is dispatched by the most derived destructor (TOwnedQuickList
  // clears itself); here only the slots go.
}

void TQuickList::SetCapacity(int32_t n) {
  n = std::max(n, 0);
  if (n == Capacity)
    return;
  // A capacity below the count would leave entries outside the array.
  if (n < Count)
    SetCount(n);
  ResizeSlots(n);
}

void TQuickList::SetCount(int32_t n) {
  n = std::max(n, 0);
  if (n > Capacity)
    SetCapacity(n);
  for (int32_t i = n; i < Count; ++i)
    Release(Items[i]);
  for (int32_t i = Count; i < n; ++i)
    Items[i] = nullptr;
  Count = n;
}

void TQuickList::Delete(int32_t i) {
  if (i < 0 || i >= Count)
    return;
  void* gone = Items[i];
  --Count;
  if (i < Count) {
    if (Ordered)
      std::memmove(Items + i, Items + i + 1, sizeof(void*) * static_cast<size_t>(Count - i));
    else
      Items[i] = Items[Count];
  }
  Release(gone);
}

void TQuickList::Add(void* p) {
  if (Count == Capacity)
    SetCapacity(GrownCapacity());
  Items[Count] = p;
  ++Count;
}

} // namespace quelma
