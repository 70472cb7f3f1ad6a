/*
 * Keeps a registry of palette objects keyed by handle, and a manager that shares one
 * reference-counted palette among callers asking for the same colours. AcquirePalette hashes the
 * first Count colours, reuses an item whose hash, count and colours all match, and otherwise turns
 * the 0x00RRGGBB values into entries and creates a new palette. ReleasePalette lowers the count
 * and deletes the palette at zero. PaletteManager touches the registry before making the manager,
 * so at exit the manager is destroyed first, and ManagerGone lets later releases just clear their
 * handle.
 */
#include "graphics/surface/Palette.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace quelma {

namespace {

struct TLogPalette {
  uint16_t Version = 0x300;
  std::vector<TPaletteEntry> Entries;
};

// Live palettes by handle. Handles count up and are never reused, so a stale
// handle can neither reach freed memory nor a newer palette.
std::unordered_map<TPaletteHandle, TLogPalette>& LivePalettes() {
  static std::unordered_map<TPaletteHandle, TLogPalette> live;
  return live;
}

TLogPalette* Find(TPaletteHandle h) {
  auto it = LivePalettes().find(h);
  return it == LivePalettes().end() ? nullptr : &it->second;
}

// Count plus the sum of the three low bytes of each colour, wrapping modulo 2^32: one colour
// 0x00010203 hashes to 1 + 3 + 2 + 1 = 7. Colours with the same bytes in another order collide, so
// the hash only filters and the full compare decides.
int32_t HashOf(const uint32_t* Colors, int32_t Count) {
  uint32_t h = uint32_t(Count);
  for (int32_t i = 0; i < Count; ++i)
    h += (Colors[i] & 0xFF) + ((Colors[i] >> 8) & 0xFF) + ((Colors[i] >> 16) & 0xFF);
  return int32_t(h);
}

} // namespace

TPaletteHandle CreatePalette(const std::vector<TPaletteEntry>& Entries) {
  static TPaletteHandle next = 0x1000;
  const TPaletteHandle h = next++;
  LivePalettes()[h].Entries = Entries;
  return h;
}

void DeletePalette(TPaletteHandle Palette) {
  LivePalettes().erase(Palette);
}

int32_t GetPaletteEntries(TPaletteHandle Palette, int32_t Start, int32_t Count,
                          TPaletteEntry* Out) {
  const TLogPalette* p = Find(Palette);
  if (!p || Start < 0 || Count <= 0)
    return 0;
  // Entries left from Start, capped at Count: 16 entries, Start 10, Count 8 gives 6, and a Start
  // at or past the end gives 0.
  const int32_t n = std::clamp<int32_t>(int32_t(p->Entries.size()) - Start, 0, Count);
  std::copy_n(p->Entries.begin() + Start, n, Out);
  return n;
}

int32_t LivePaletteCount() {
  return int32_t(LivePalettes().size());
}

namespace {
bool ManagerGone = false;
}

TPaletteManager::~TPaletteManager() {
  ManagerGone = true;
  for (auto& item : FItems)
    DeletePalette(item->Palette);
}

TPaletteHandle TPaletteManager::AcquirePalette(const uint32_t* Colors, int32_t Count) {
  // A negative Count acts as 0, and the copy into the item's colour table takes at most 256.
  Count = std::clamp<int32_t>(Count, 0, 256);
  const int32_t hash = HashOf(Colors, Count);
  for (auto& item : FItems)
    if (item->Hash == hash && item->ColorCount == Count &&
        std::equal(Colors, Colors + Count, item->Colors.begin())) {
      ++item->RefCount;
      return item->Palette;
    }
  auto item = std::make_unique<TPaletteItem>();
  item->Hash = hash;
  item->ColorCount = Count;
  std::copy_n(Colors, Count, item->Colors.begin());
  std::vector<TPaletteEntry> entries(static_cast<std::size_t>(Count));
  // Red comes from bits 16 to 23, green from 8 to 15 and blue from 0 to 7: 0x00FF8000 gives Red
  // 255, Green 128, Blue 0, with Flags 0.
  for (int32_t i = 0; i < Count; ++i)
    entries[std::size_t(i)] = {uint8_t(Colors[i] >> 16), uint8_t(Colors[i] >> 8),
                               uint8_t(Colors[i]), 0};
  item->Palette = CreatePalette(entries);
  item->RefCount = 1;
  FItems.push_back(std::move(item));
  return FItems.back()->Palette;
}

void TPaletteManager::ReleasePalette(TPaletteHandle& Handle) {
  if (!Handle)
    return;
  auto it = std::find_if(FItems.begin(), FItems.end(),
                         [&](const auto& i) { return i->Palette == Handle; });
  // The caller's handle is cleared even when no item holds it.
  Handle = 0;
  if (it == FItems.end())
    return;
  // Only the last holder deletes the palette and drops the item, so equal requests made later get
  // a new handle.
  if (--(*it)->RefCount <= 0) {
    DeletePalette((*it)->Palette);
    FItems.erase(it);
  }
}

TPaletteManager& PaletteManager() {
  // The set of live palettes must outlive the manager, which deletes its
  // palettes at exit: made first, it is destroyed last.
  LivePalettes();
  static TPaletteManager manager;
  return manager;
}

TPaletteHandle AcquirePalette(const uint32_t* Colors, int32_t Count) {
  return PaletteManager().AcquirePalette(Colors, Count);
}

void ReleasePalette(TPaletteHandle& Handle) {
  // Once the manager's destructor has run, calling PaletteManager would reach a destroyed object,
  // and its palettes are already deleted.
  if (!Handle || ManagerGone) {
    Handle = 0;
    return;
  }
  PaletteManager().ReleasePalette(Handle);
}

} // namespace quelma
