#include "win/private/NetWmState.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace orvane::win {

namespace {

// A connection of the layer's own, kept for the program's life: Qt does not lend its own without its private
// headers, and the state travels to the window manager through the server either way.
xcb_connection_t *Connection()
{
	static xcb_connection_t *connection = [] {
		xcb_connection_t *made = xcb_connect(nullptr, nullptr);
		if (xcb_connection_has_error(made)) {
			xcb_disconnect(made);
			return static_cast<xcb_connection_t *>(nullptr);
		}
		return made;
	}();
	return connection;
}

xcb_atom_t Atom(xcb_connection_t *c, const char *name)
{
	xcb_intern_atom_reply_t *reply =
	    xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
	const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
	std::free(reply);
	return atom;
}

// A window the window manager does not manage yet (withdrawn) keeps its state in its own property, which the
// manager reads when the window is mapped (and Qt merges into, rather than overwrites, as it maps it).
void SetOnWithdrawn(xcb_connection_t *c, xcb_window_t window, xcb_atom_t state, xcb_atom_t above, bool on)
{
	xcb_get_property_reply_t *reply =
	    xcb_get_property_reply(c, xcb_get_property(c, 0, window, state, XCB_ATOM_ATOM, 0, 64), nullptr);
	xcb_atom_t atoms[64];
	int count = 0;
	if (reply && reply->format == 32) {
		const auto *held = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
		const int length = xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t));
		for (int i = 0; i < length && count < 63; ++i)
			if (held[i] != above)
				atoms[count++] = held[i];
	}
	std::free(reply);
	if (on)
		atoms[count++] = above;
	xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32, uint32_t(count), atoms);
}

// A managed window asks the manager (the EWMH client message to the root window).
void AskManager(xcb_connection_t *c, xcb_window_t window, xcb_atom_t state, xcb_atom_t above, bool on)
{
	constexpr uint32_t kRemove = 0, kAdd = 1, kFromApplication = 1;
	const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
	xcb_client_message_event_t event;
	std::memset(&event, 0, sizeof(event));
	event.response_type = XCB_CLIENT_MESSAGE;
	event.format = 32;
	event.window = window;
	event.type = state;
	event.data.data32[0] = on ? kAdd : kRemove;
	event.data.data32[1] = above;
	event.data.data32[2] = 0;
	event.data.data32[3] = kFromApplication;
	xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
	               reinterpret_cast<const char *>(&event));
}

} // namespace

bool SetNetWmAbove(WId window, bool above)
{
	if (!window || QGuiApplication::platformName() != QLatin1String("xcb"))
		return false;
	xcb_connection_t *c = Connection();
	if (!c)
		return false;
	const xcb_atom_t state = Atom(c, "_NET_WM_STATE");
	const xcb_atom_t aboveAtom = Atom(c, "_NET_WM_STATE_ABOVE");
	xcb_get_window_attributes_reply_t *attributes =
	    xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, xcb_window_t(window)), nullptr);
	if (!attributes || state == XCB_ATOM_NONE || aboveAtom == XCB_ATOM_NONE) {
		std::free(attributes);
		return false;
	}
	const bool mapped = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
	std::free(attributes);
	if (mapped)
		AskManager(c, xcb_window_t(window), state, aboveAtom, above);
	else
		SetOnWithdrawn(c, xcb_window_t(window), state, aboveAtom, above);
	// Done before Qt next maps or reads the window from its own connection.
	std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
	return true;
}

} // namespace orvane::win
