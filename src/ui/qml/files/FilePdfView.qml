import QtQuick
import QtQuick.Pdf
import Brisel

// A PDF file's pages on white, scaled to fit the width, scrolling through the document. The
// document is loaded once, from the source it was made with; a file that does not open leaves the
// view white.
Rectangle {
    id: view
    property url source
    color: "white"
    clip: true

    PdfDocument {
        id: pdf
        Component.onCompleted: source = view.source
    }
    PdfMultiPageView {
        id: pages
        objectName: "pdfPages"
        anchors.fill: parent
        document: pdf
        visible: pdf.status === PdfDocument.Ready
    }
    // Fitted again whenever the width changes or the document is ready.
    function fit() { if (pdf.status === PdfDocument.Ready && width > 0) pages.scaleToWidth(width, height) }
    onWidthChanged: fit()
    Connections {
        target: pdf
        function onStatusChanged() { view.fit() }
    }
}
