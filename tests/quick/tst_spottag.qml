import QtQuick
import QtTest
import Brisel

// A token's audit label: red when serious, amber otherwise, on a capsule of the same colour at 9 %
// opacity, 6 points of padding on the sides and 2 above and below; the text is drawn as given.
TestCase {
    id: test
    name: "SpotTag"
    when: windowShown
    width: 300
    height: 100

    Component {
        id: tagComponent
        SpotTag {}
    }

    function label(tag) {
        for (let i = 0; i < tag.children.length; ++i)
            if (tag.children[i].text !== undefined) return tag.children[i]
        return null
    }
    function capsule(tag) {
        for (let i = 0; i < tag.children.length; ++i)
            if (tag.children[i].radius !== undefined) return tag.children[i]
        return null
    }

    function test_colours_data() {
        return [
            { tag: "serious", serious: true, colour: Theme.red },
            { tag: "not serious", serious: false, colour: Theme.amber },
        ]
    }
    function test_colours(data) {
        const tag = createTemporaryObject(tagComponent, test, { text: "Freeze on", serious: data.serious })
        verify(tag)
        compare(Qt.colorEqual(label(tag).color, data.colour), true)
        const fill = capsule(tag).color
        fuzzyCompare(fill.a, 0.09, 0.005)
        fuzzyCompare(fill.r, data.colour.r, 0.005)
        fuzzyCompare(fill.g, data.colour.g, 0.005)
        fuzzyCompare(fill.b, data.colour.b, 0.005)
    }

    function test_paddingAndCapsule() {
        const tag = createTemporaryObject(tagComponent, test, { text: "Top holders 51%" })
        const text = label(tag)
        compare(tag.implicitWidth, text.implicitWidth + 12)
        compare(tag.implicitHeight, text.implicitHeight + 4)
        compare(text.x, 6)
        compare(text.y, 2)
        compare(capsule(tag).radius, tag.height / 2)
    }

    function test_markupIsDrawnAsTyped() {
        const tag = createTemporaryObject(tagComponent, test, { text: "<b>New</b>" })
        compare(label(tag).textFormat, Text.PlainText)
        compare(label(tag).lineCount, 1)
    }
}
