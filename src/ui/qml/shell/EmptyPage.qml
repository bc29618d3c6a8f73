import QtQuick
import Brisel

// The page of a route whose own page is not built yet: its title and nothing else.
Page {
    property string route
    title: Ui.routeTitle(route)
}
