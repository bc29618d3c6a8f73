import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brisel

// The searchable list of further services: a search box in the header (it has the keyboard at once),
// the services whose name, price line or category hold the search text (letter case ignored in the
// user's locale), and "No results" when none does. Choosing one closes the sheet and asks the
// assistant about it; nothing is bought here.
PaySheet {
    id: sheet
    property string label
    property var items: []
    property string q: ""
    readonly property var shown: PayServices.search(items, q)

    width: 520
    implicitWidth: 520

    header: [
        Rectangle {
            objectName: "exploreSearchBox"
            width: parent.width
            height: 38
            radius: 10
            color: Theme.hover
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                spacing: 8
                Icon { name: "magnifyingglass"; size: 13; color: Theme.faint }
                TextField {
                    id: search
                    objectName: "exploreSearchField"
                    Layout.fillWidth: true
                    background: null
                    padding: 0
                    focus: true
                    text: sheet.q
                    placeholderText: "Search " + sheet.label
                    placeholderTextColor: Theme.faint
                    font.pixelSize: 14
                    color: Theme.text
                    selectByMouse: true
                    onTextEdited: sheet.q = text
                }
            }
        }
    ]

    Component.onCompleted: search.forceActiveFocus()

    ListView {
        id: list
        objectName: "exploreList"
        x: -10
        width: parent.width + 20
        height: 420
        clip: true
        model: sheet.shown
        boundsBehavior: Flickable.StopAtBounds
        ScrollIndicator.vertical: ScrollIndicator { active: true }
        delegate: PayRowStyle {
            required property var modelData
            required property int index
            objectName: "exploreRow"
            x: 10
            width: list.width - 20
            topPadding: 11
            bottomPadding: 11
            onClicked: {
                sheet.dismiss()
                if (sheet.app) sheet.app.model.sendText(PayServices.question(modelData.name))
            }
            PayLine { shown: index > 0 }
            contentItem: RowLayout {
                spacing: 12
                PayLogo { name: modelData.logo; size: 30 }
                Column {
                    id: texts
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        width: parent.width
                        text: modelData.name
                        textFormat: Text.PlainText
                        font.pointSize: Theme.pt(14)
                        font.weight: Font.Medium
                        color: Theme.text
                        maximumLineCount: 1
                        elide: Text.ElideRight
                    }
                    Text {
                        width: parent.width
                        text: modelData.sub
                        textFormat: Text.PlainText
                        font.pointSize: Theme.pt(12.5)
                        color: Theme.muted
                        maximumLineCount: 1
                        elide: Text.ElideRight
                    }
                }
                Text {
                    Layout.leftMargin: 8
                    visible: modelData.tag !== undefined && modelData.tag !== null
                    text: visible ? modelData.tag : ""
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(12)
                    color: Theme.hint
                }
                Icon { name: "chevron.right"; size: 11; font.weight: Font.DemiBold; color: Theme.faint }
            }
        }
        footer: Item {
            width: list.width
            height: sheet.shown.length === 0 ? noResults.implicitHeight : 0
            Text {
                id: noResults
                objectName: "noResults"
                visible: sheet.shown.length === 0
                width: parent.width
                topPadding: 32
                bottomPadding: 32
                horizontalAlignment: Text.AlignHCenter
                text: "No results"
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(13)
                color: Theme.muted
            }
        }
    }
}
