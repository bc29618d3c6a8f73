import QtQuick
import Brisel

// A text (a receive or deposit address) as a QR code another wallet can scan: the largest square
// that fits, centred, modules drawn hard-edged. A text too long for a code shows the "qrcode"
// symbol in its place. `covered`: a logo sits over the centre, so the code carries more correction.
Item {
    id: qr
    property string text
    property bool covered: false
    Accessible.role: Accessible.Graphic
    Accessible.name: "QR code for " + text
    QrCodePaint {
        id: code
        objectName: "qrCode"
        anchors.fill: parent
        text: qr.text
        covered: qr.covered
        visible: hasCode
    }
    Icon {
        objectName: "qrSymbol"
        anchors.centerIn: parent
        visible: !code.hasCode
        name: "qrcode"
        size: Math.min(qr.width, qr.height)
        color: Theme.text
    }
}
