import QtQuick
import QtQuick.Layouts
import Brisel

// The services tab: a fixed catalogue of pay-per-use services, filtered by the category chips. Nothing
// can be bought yet: every Buy button is disabled and says so when hovered.
Column {
    id: apis
    // The selected category; the page starts the tab at "All".
    property string cat: "All"
    readonly property var rows: PayServices.catalog(cat)

    width: parent ? parent.width : implicitWidth

    Text {
        width: parent.width
        bottomPadding: 12
        text: "Pay-per-use APIs Brisel will be able to buy with USDC. Buying is coming soon."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pointSize: Theme.pt(13)
        color: Theme.muted
    }

    PayFlow {
        objectName: "categoryChips"
        width: parent.width
        spacing: 6
        lineSpacing: 6
        Repeater {
            model: PayServices.categories()
            delegate: PayChip {
                required property string modelData
                objectName: "categoryChip"
                text: modelData
                on: modelData === apis.cat
                onClicked: apis.cat = modelData
            }
        }
    }

    Item { width: 1; height: 8 }

    Column {
        objectName: "catalogRows"
        width: parent.width
        add: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: Motion.duration(0.5) } }
        Repeater {
            model: apis.rows
            delegate: Item {
                required property var modelData
                required property int index
                objectName: "catalogRow"
                width: parent.width
                implicitHeight: row.implicitHeight + 22
                PayLine { shown: index > 0 }
                RowLayout {
                    id: row
                    y: 11
                    width: parent.width
                    spacing: 12
                    PayLogo { name: modelData.by; size: 32 }
                    Column {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            objectName: "catalogTitle"
                            width: parent.width
                            text: modelData.by + " " + modelData.name
                            textFormat: Text.PlainText
                            font.pointSize: Theme.pt(14)
                            font.weight: Font.Medium
                            color: Theme.text
                            maximumLineCount: 1
                            elide: Text.ElideRight
                        }
                        Text {
                            width: parent.width
                            text: modelData.price
                            textFormat: Text.PlainText
                            font.pointSize: Theme.pt(12.5)
                            color: Theme.muted
                            maximumLineCount: 1
                            elide: Text.ElideRight
                        }
                    }
                    Item {
                        // The button is disabled, so its own hover never fires: the help watches the place.
                        implicitWidth: buy.implicitWidth
                        implicitHeight: buy.implicitHeight
                        Layout.leftMargin: 8
                        HoverHandler { id: buyHover }
                        PayPillButton {
                            id: buy
                            objectName: "buyButton"
                            kind: "black"
                            text: "Buy"
                            enabled: false
                        }
                        Tip { visible: buyHover.hovered; text: "Coming soon" }
                    }
                }
            }
        }
    }
}
