import QtQuick
import QtTest
import Brisel

// The access question: it shows over the window while asked, Allow answers yes, Escape and the
// other button no, and a second question waits for the first.
Item {
    id: root
    width: 800
    height: 600

    ConsentLayer {
        id: layer
        anchors.fill: parent
        app: testApp
    }

    TestCase {
        name: "Consent"
        when: windowShown

        function test_theAnswersReachTheAskerInTurn() {
            compare(layer.visible, false)
            consentFixtures.ask()
            consentFixtures.ask()
            compare(layer.visible, true)
            compare(findChild(layer, "consentTitle").text, "Let Brisel read your calendar?")
            compare(findChild(layer, "consentAllow").text, "Allow")
            compare(findChild(layer, "consentDeny").text, "Don\u2019t Allow")
            mouseClick(findChild(layer, "consentAllow"))
            compare(consentFixtures.answers, [true])
            compare(layer.visible, true)
            keyClick(Qt.Key_Escape)
            compare(consentFixtures.answers, [true, false])
            compare(layer.visible, false)
            consentFixtures.ask()
            mouseClick(findChild(layer, "consentDeny"))
            compare(consentFixtures.answers, [true, false, false])
            compare(layer.visible, false)
        }
    }
}
