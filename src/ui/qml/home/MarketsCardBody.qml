import QtQuick
import Brisel

// The home markets card's face in the chosen look (`look`, a look's raw value), over figures,
// sparklines and the spotlight's coin it is given. A click anywhere but on the hide button or the
// spotlight's logos asks for the markets (`open`). Every look but holo and swipe (which carry
// their own) gets the hide button in its top trailing corner. Under the face, `status` says why the
// prices aren't live (a failed or refused feed, prices kept from an earlier read).
Item {
    id: body
    property string look: "holo"
    property HomeMarketsFigures figures: null
    property var spark: ({})
    property int spot: 0
    property string status: ""
    signal open()
    signal hide()
    signal pick(int index)

    implicitWidth: 420
    implicitHeight: (face.item ? face.item.implicitHeight : 0) + (statusLine.visible ? statusLine.implicitHeight + 8 : 0)

    ClickArea {
        objectName: "marketsCardArea"
        anchors.fill: parent
        onActivated: body.open()
    }

    Loader {
        id: face
        objectName: "marketsFace"
        width: body.width
        height: item ? item.implicitHeight : 0
        sourceComponent: body.look === "stocks" ? stocks
                       : body.look === "swipe" ? swipe
                       : body.look === "heatmap" ? heatmap
                       : body.look === "spotlight" ? spotlight
                       : body.look === "headline" ? headline
                       : body.look === "rings" ? rings
                       : body.look === "moodBar" ? moodBar
                       : body.look === "dial" ? dial
                       : holo
    }

    Text {
        id: statusLine
        objectName: "marketsStatus"
        visible: body.status.length > 0
        y: face.height + 8
        x: 4
        width: body.width - 8
        text: body.status
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pointSize: Theme.pt(12.5)
        color: Theme.muted
    }

    HideButton {
        objectName: "marketsHide"
        visible: body.look !== "holo" && body.look !== "swipe" && face.status === Loader.Ready
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 10
        onHide: body.hide()
    }

    Component { id: holo; MarketsHolo { figures: body.figures; onHide: body.hide() } }
    Component { id: stocks; MarketsStocks { figures: body.figures; spark: body.spark } }
    Component { id: swipe; MarketsSwipe { figures: body.figures; spark: body.spark; onHide: body.hide(); onOpen: body.open() } }
    Component { id: heatmap; MarketsHeatmap { figures: body.figures } }
    Component {
        id: spotlight
        MarketsSpotlight { figures: body.figures; spark: body.spark; spot: body.spot; onPick: (index) => body.pick(index) }
    }
    Component { id: headline; MarketsHeadline { figures: body.figures } }
    Component { id: rings; MarketsRings { figures: body.figures } }
    Component { id: moodBar; MarketsMoodBar { figures: body.figures } }
    Component { id: dial; MarketsDial { figures: body.figures } }
}
