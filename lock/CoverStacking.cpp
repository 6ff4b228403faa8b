#include "CoverStacking.h"

#include "X11Display.h"

#include <QWidget>

#ifdef ORVANE_HAS_XCB
#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

namespace Lock {
namespace {
struct Tree {
    xcb_window_t root = XCB_NONE;
    xcb_window_t parent = XCB_NONE;
    std::vector<xcb_window_t> children; // bottom first
};

Tree QueryTree(xcb_connection_t* connection, xcb_window_t window)
{
    Tree tree;
    xcb_query_tree_reply_t* reply =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    if (!reply)
        return tree;
    tree.root = reply->root;
    tree.parent = reply->parent;
    const xcb_window_t* children = xcb_query_tree_children(reply);
    tree.children.assign(children, children + xcb_query_tree_children_length(reply));
    std::free(reply);
    return tree;
}

// The child of the root that holds the window: its window manager's frame, or the window itself.
xcb_window_t TopLevelOf(xcb_connection_t* connection, xcb_window_t window)
{
    for (;;) {
        const Tree tree = QueryTree(connection, window);
        if (tree.root == XCB_NONE || tree.parent == XCB_NONE || tree.parent == tree.root)
            return window;
        window = tree.parent;
    }
}

// Whether any of the windows, bottom first, shows something on the screen.
bool AnyShows(xcb_connection_t* connection, const std::vector<xcb_window_t>& windows, int screenWidth,
              int screenHeight)
{
    std::vector<xcb_get_window_attributes_cookie_t> attributes;
    std::vector<xcb_get_geometry_cookie_t> geometries;
    for (xcb_window_t window : windows) {
        attributes.push_back(xcb_get_window_attributes(connection, window));
        geometries.push_back(xcb_get_geometry(connection, window));
    }
    bool shows = false;
    for (size_t i = 0; i < windows.size(); ++i) {
        xcb_get_window_attributes_reply_t* attribute =
            xcb_get_window_attributes_reply(connection, attributes[i], nullptr);
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, geometries[i], nullptr);
        if (attribute && geometry && attribute->map_state == XCB_MAP_STATE_VIEWABLE &&
            attribute->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT) {
            // Window managers keep helper windows mapped out of sight; those show nothing.
            const int right = geometry->x + geometry->width + geometry->border_width;
            const int bottom = geometry->y + geometry->height + geometry->border_width;
            if (right > 0 && bottom > 0 && geometry->x < screenWidth && geometry->y < screenHeight)
                shows = true;
        }
        std::free(attribute);
        std::free(geometry);
    }
    return shows;
}
} // namespace

void KeepCoverInFront(QWidget* cover, const QList<QWidget*>& inFront)
{
    xcb_connection_t* connection = X11Display::Connection();
    if (!connection || !cover || !cover->isVisible())
        return;
    const auto coverId = xcb_window_t(cover->winId());
    const xcb_window_t root = X11Display::RootOf(coverId);
    const Tree stack = QueryTree(connection, root);
    const auto coverAt = std::find(stack.children.begin(), stack.children.end(), coverId);
    if (coverAt == stack.children.end())
        return;
    xcb_get_geometry_reply_t* rootGeometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, root), nullptr);
    if (!rootGeometry)
        return;
    const int width = rootGeometry->width, height = rootGeometry->height;
    std::free(rootGeometry);

    std::set<xcb_window_t> allowed;
    for (QWidget* window : inFront) {
        if (window && window->isVisible())
            allowed.insert(TopLevelOf(connection, xcb_window_t(window->winId())));
    }
    // The windows above a place in the stack that are neither the cover nor allowed in front of it.
    const auto othersAbove = [&](std::vector<xcb_window_t>::const_iterator place) {
        std::vector<xcb_window_t> others;
        for (auto it = place + 1; it != stack.children.end(); ++it) {
            if (*it != coverId && !allowed.count(*it))
                others.push_back(*it);
        }
        return others;
    };
    if (!AnyShows(connection, othersAbove(coverAt), width, height))
        return;

    const auto lowestAllowed = std::find_if(stack.children.begin(), stack.children.end(),
                                            [&](xcb_window_t window) { return allowed.count(window) > 0; });
    if (lowestAllowed != stack.children.end() &&
        !AnyShows(connection, othersAbove(lowestAllowed), width, height)) {
        const uint32_t values[] = {*lowestAllowed, XCB_STACK_MODE_BELOW};
        xcb_configure_window(connection, coverId, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE,
                             values);
    } else {
        const uint32_t values[] = {XCB_STACK_MODE_ABOVE};
        xcb_configure_window(connection, coverId, XCB_CONFIG_WINDOW_STACK_MODE, values);
    }
    xcb_flush(connection);
}
} // namespace Lock
#else
namespace Lock {
void KeepCoverInFront(QWidget*, const QList<QWidget*>&) {}
} // namespace Lock
#endif
