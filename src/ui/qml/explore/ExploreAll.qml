import QtQuick
import Brisel

// The All tab: the typed site's row (add it to Your sites, open it), the category chips, the rows of
// the dapps that match, and when none does, the suggestions and the empty block (the web search and
// "Ask Brisel").
Column {
    id: all
    property ExploreState state: null
    property bool compact: false

    width: parent ? parent.width : implicitWidth
    spacing: 0

    Rectangle {
        objectName: "typedSiteRow"
        visible: all.state && all.state.typedSite.length > 0
        width: parent.width
        height: visible ? siteLine.implicitHeight + 20 : 0
        radius: 12
        color: Theme.hover
        Row {
            id: siteLine
            x: 12
            width: parent.width - 24
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            Icon { id: globe; name: "globe"; size: 15; color: Theme.muted; anchors.verticalCenter: parent.verticalCenter }
            Text {
                objectName: "typedHost"
                anchors.verticalCenter: parent.verticalCenter
                width: siteLine.width - globe.width - buttons.width - siteLine.spacing * 2 - 8
                text: all.state ? all.state.typedHost : ""
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(14)
                font.weight: Font.Medium
                color: Theme.text
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Row {
                id: buttons
                spacing: 8
                anchors.verticalCenter: parent.verticalCenter
                PayPillButton {
                    objectName: "addTypedSite"
                    visible: all.state && !all.state.typedSaved
                    kind: "outline"
                    text: "Add to Your sites"
                    onClicked: all.state.addSite(all.state.q)
                }
                PayPillButton {
                    objectName: "openTypedSite"
                    kind: "black"
                    text: "Open"
                    onClicked: all.state.openTyped()
                }
            }
        }
    }
    Item { width: 1; height: all.state && all.state.typedSite.length > 0 ? 12 : 0 }

    PayFlow {
        objectName: "categoryChips"
        width: parent.width
        spacing: 6
        lineSpacing: 6
        Repeater {
            model: all.state ? all.state.categories : []
            delegate: PayChip {
                required property string modelData
                objectName: "categoryChip"
                text: modelData
                on: all.state && modelData === all.state.cat
                onClicked: all.state.cat = modelData
            }
        }
    }
    Item { width: 1; height: 8 }

    Repeater {
        model: all.state ? all.state.rows : []
        delegate: ExploreRow {
            required property var modelData
            required property int index
            objectName: "exploreRow"
            state: all.state
            dapp: modelData
            compact: all.compact
            first: index === 0
        }
    }

    Column {
        objectName: "suggestions"
        visible: all.state && all.state.suggestions.length > 0
        width: parent.width
        topPadding: 8
        Text {
            text: "Did you mean"
            font.pointSize: Theme.pt(13)
            color: Theme.muted
        }
        Repeater {
            model: all.state ? all.state.suggestions : []
            delegate: ExploreRow {
                required property var modelData
                required property int index
                objectName: "suggestionRow"
                state: all.state
                dapp: modelData
                compact: all.compact
                first: index === 0
            }
        }
    }

    Column {
        objectName: "emptyBlock"
        visible: all.state && all.state.showEmpty
        width: parent.width
        topPadding: 24
        bottomPadding: 24
        spacing: 10
        Text {
            objectName: "noMatch"
            visible: all.state && all.state.noMatch
            anchors.horizontalCenter: parent.horizontalCenter
            text: "No apps match"
            color: Theme.muted
            font.pointSize: Theme.pt(13.5)
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            OutlineButton {
                objectName: "searchWeb"
                visible: all.state && all.state.webSearchLabel.length > 0
                text: all.state ? all.state.webSearchLabel : ""
                onClicked: all.state.searchWeb()
            }
            OutlineButton {
                objectName: "askBrisel"
                text: "Ask Brisel"
                onClicked: all.state.ask()
            }
        }
    }
}
