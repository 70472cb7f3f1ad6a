// The RandR 1.5 monitors of the default screen, through Qt's own connection.
#include "display/NativeMonitors.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/x11/X11Common.h"

namespace quelma {

namespace {

struct TFree {
  void operator()(void* P) const { std::free(P); }
};
template <class T> using TReply = std::unique_ptr<T, TFree>;

// RandR 1.5 (monitors) on this display; asked once, the server does not change.
bool HasMonitors(xcb_connection_t* C) {
  static const bool Has = [C] {
    const xcb_query_extension_reply_t* Ext = xcb_get_extension_data(C, &xcb_randr_id);
    if (!Ext || !Ext->present)
      return false;
    TReply<xcb_randr_query_version_reply_t> V(
        xcb_randr_query_version_reply(C, xcb_randr_query_version(C, 1, 5), nullptr));
    return V && (V->major_version > 1 || (V->major_version == 1 && V->minor_version >= 5));
  }();
  return Has;
}

QString AtomName(xcb_connection_t* C, xcb_get_atom_name_cookie_t Cookie) {
  TReply<xcb_get_atom_name_reply_t> R(xcb_get_atom_name_reply(C, Cookie, nullptr));
  if (!R)
    return {};
  return QString::fromUtf8(xcb_get_atom_name_name(R.get()), xcb_get_atom_name_name_length(R.get()));
}

// The first rectangle of _NET_WORKAREA (the one of the first desktop, which
// window managers give every desktop alike); invalid when none is published.
QRect WorkArea(xcb_connection_t* C, xcb_window_t Root) {
  static const char Name[] = "_NET_WORKAREA";
  TReply<xcb_intern_atom_reply_t> Atom(
      xcb_intern_atom_reply(C, xcb_intern_atom(C, 1, sizeof Name - 1, Name), nullptr));
  if (!Atom || Atom->atom == XCB_ATOM_NONE)
    return {};
  TReply<xcb_get_property_reply_t> P(xcb_get_property_reply(
      C, xcb_get_property(C, 0, Root, Atom->atom, XCB_ATOM_CARDINAL, 0, 4), nullptr));
  if (!P || P->format != 32 || xcb_get_property_value_length(P.get()) < 16)
    return {};
  const auto* V = static_cast<const uint32_t*>(xcb_get_property_value(P.get()));
  return QRect(int(V[0]), int(V[1]), int(V[2]), int(V[3]));
}

} // namespace

std::optional<TNativeMonitors> ReadNativeMonitors() {
  xcb_connection_t* C = X11::Connection();
  if (!C || xcb_connection_has_error(C) || !HasMonitors(C))
    return std::nullopt;
  const xcb_window_t Root = X11::DefaultRoot(C);
  if (Root == XCB_WINDOW_NONE)
    return std::nullopt;
  TReply<xcb_randr_get_monitors_reply_t> R(
      xcb_randr_get_monitors_reply(C, xcb_randr_get_monitors(C, Root, 1), nullptr));
  if (!R)
    return std::nullopt;
  TNativeMonitors Out;
  // The names in one batch of requests: one round trip, not one per monitor.
  std::vector<xcb_get_atom_name_cookie_t> Names;
  for (auto It = xcb_randr_get_monitors_monitors_iterator(R.get()); It.rem;
       xcb_randr_monitor_info_next(&It)) {
    const xcb_randr_monitor_info_t* M = It.data;
    Names.push_back(xcb_get_atom_name(C, M->name));
    Out.Monitors.append(
        TNativeMonitor{{}, QRect(M->x, M->y, M->width, M->height), M->primary != 0});
  }
  for (qsizetype I = 0; I < Out.Monitors.size(); ++I)
    Out.Monitors[I].Name = AtomName(C, Names[size_t(I)]);
  // A display with no monitor at all tells nothing to place windows by.
  if (Out.Monitors.isEmpty())
    return std::nullopt;
  Out.WorkArea = WorkArea(C, Root);
  return Out;
}

} // namespace quelma
