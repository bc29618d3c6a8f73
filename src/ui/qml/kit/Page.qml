import QtQuick
import Brisel

// The frame of a page: a head (title, subtitle, trailing controls on the title's baseline), a tab
// row when there are two tabs or more, and the body for the current tab, in a column at most 1040
// points wide centred in the page, inside the thin scroll view.
ThinScrollView {
    id: page
    property string title
    property string subtitle
    property var tabs: []
    property var tab
    // Built for each tab value, with `tab` set; a new tab replaces the body and cross-fades it.
    property Component body
    property Component trailing

    Item {
        width: page.width
        implicitHeight: column.implicitHeight + 36 + 48
        Column {
            id: column
            x: 32 + Math.max(0, (page.width - 64 - width) / 2)
            y: 36
            width: Math.min(1040, page.width - 64)
            spacing: 0

            Item {
                width: parent.width
                implicitHeight: head.implicitHeight
                Column {
                    id: head
                    spacing: 4
                    Text {
                        id: titleText
                        text: page.title
                        font.pixelSize: 26
                        font.weight: Font.DemiBold
                        font.letterSpacing: -0.4
                        color: Theme.text
                    }
                    Text {
                        visible: page.subtitle.length > 0
                        text: page.subtitle
                        font.pointSize: Theme.pt(13.5)
                        color: Theme.muted
                    }
                }
                Loader {
                    anchors.right: parent.right
                    // Buttons carry their label's baseline near their middle.
                    anchors.verticalCenter: parent.top
                    anchors.verticalCenterOffset: titleText.baselineOffset - titleText.font.pixelSize * 0.35
                    sourceComponent: page.trailing
                }
            }
            Item {
                visible: page.tabs.length >= 2
                width: parent.width
                height: visible ? tabRow.implicitHeight + 18 : 0
                PageTabs {
                    id: tabRow
                    objectName: "pageTabs"
                    y: 18
                    width: parent.width
                    tabs: page.tabs
                    selection: page.tab
                    onSelectionChanged: page.tab = selection
                    // A click assigns the row's selection; the page's tab set later (a request from
                    // another page) still moves the row.
                    Binding { target: tabRow; property: "selection"; value: page.tab }
                }
            }
            Item {
                width: parent.width
                implicitHeight: bodyLoader.implicitHeight + 22
                height: implicitHeight
                Loader {
                    id: bodyLoader
                    y: 22
                    width: parent.width
                    sourceComponent: page.body
                    property var tab: page.tab
                    opacity: 1
                    NumberAnimation on opacity { id: fade; from: 0; to: 1; duration: 180; easing.type: Easing.OutQuad; running: false }
                }
            }
        }
    }
    onTabChanged: {
        // The body is rebuilt for the new tab and fades in.
        bodyLoader.active = false
        bodyLoader.active = true
        fade.restart()
    }
}
