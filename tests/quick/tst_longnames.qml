import QtQuick
import QtTest
import Brisel

// Names of any length in rows and headers: each stays on one line, cut short with an ellipsis, and
// ends inside its row.
TestCase {
    id: test
    name: "LongNames"
    when: windowShown
    width: 420
    height: 400
    visible: true

    readonly property string longName: "Everyday spending for the house, the car and the children's school, "
                                       + "kept apart from the savings since the spring"

    Component {
        id: walletRow
        WalletRow {
            width: 360
            walletID: "w1"
            name: test.longName
            shortAddress: "0xa11c…0001"
            total: "$9,000"
            phraseTitle: "Back up recovery phrase"
        }
    }
    Component {
        id: fileRow
        FileRow { width: 360; name: test.longName + ".md"; details: "Markdown, 2 KB"; when: "Today" }
    }
    Component {
        id: projectTile
        ProjectTile { width: 260; name: test.longName; desc: test.longName; chats: "3 chats" }
    }
    Component {
        id: scheduleRow
        PayScheduleRow { width: 360; payee: test.longName; detail: "Rent, monthly"; amountText: "1,200 USDC"; whenText: "In 3 days" }
    }
    Component {
        id: payeeRow
        PayPayeeRow { width: 360; name: test.longName; addr: "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed" }
    }
    Component {
        id: sitesRow
        Item {
            width: 360
            height: 200
            property alias row: sites
            ListModel {
                id: siteList
                ListElement { url: "https://example.org"; name: "A saved site whose page title runs on and on past any chip"; logoKey: ""; logoRemote: "" }
            }
            SavedSitesRow { id: sites; width: 360; sites: siteList }
        }
    }

    function textsShowing(item, text) {
        let found = []
        if (item.text === text && item.elide !== undefined) found.push(item)
        for (let i = 0; i < item.children.length; ++i) found = found.concat(textsShowing(item.children[i], text))
        return found
    }

    function test_aLongNameStaysOnItsLineInsideItsRow_data() {
        return [{ tag: "wallet row", component: walletRow, text: longName },
                { tag: "file row", component: fileRow, text: longName + ".md" },
                { tag: "project tile", component: projectTile, text: longName },
                { tag: "scheduled payment", component: scheduleRow, text: longName },
                { tag: "payee", component: payeeRow, text: longName },
                { tag: "saved site", component: sitesRow, text: "A saved site whose page title runs on and on past any chip" }]
    }
    function test_aLongNameStaysOnItsLineInsideItsRow(data) {
        const row = createTemporaryObject(data.component, test)
        verify(row)
        waitForRendering(row)
        const texts = textsShowing(row, data.text)
        verify(texts.length > 0, "the name is shown")
        for (const label of texts) {
            verify(label.truncated, "cut short")
            compare(label.lineCount, 1)
            verify(label.mapToItem(row, label.width, 0).x <= row.width + 0.5, "inside the row")
        }
    }
}
