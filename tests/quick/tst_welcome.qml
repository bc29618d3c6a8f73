import QtQuick
import QtTest
import Brisel

// The first-run welcome: a new user names themselves and lands in the split view; white space alone
// is refused; the film panel shows only in wide windows and falls back to the still or a symbol, and
// to the still when the film can't be played.
TestCase {
    id: test
    name: "Welcome"
    when: windowShown
    width: 1320
    height: 822
    visible: true

    Component {
        id: rootView
        RootView { width: 1320; height: 822; app: testApp }
    }
    Component {
        id: video
        LoopingVideo { width: 200; height: 300 }
    }

    function init() {
        testApp.model.newChat()
        testApp.model.user = ""
    }
    function cleanup() {
        testApp.model.user = "Ada"
    }

    function type(text) {
        for (const ch of text)
            keyClick(ch)
    }

    function test_aNewUserNamesThemselvesAndLandsInTheSplitView() {
        const root = createTemporaryObject(rootView, test)
        verify(root.welcome)
        const field = findChild(root, "nameField")
        const button = findChild(root, "continueButton")
        verify(!findChild(root, "wideLayout").visible)
        mouseClick(field)
        verify(field.activeFocus)
        compare(findChild(root, "nameCapsule").border.color, Theme.faint)
        type("  ")
        verify(!button.enabled)
        keyClick(Qt.Key_Return)
        compare(testApp.model.user, "")
        type("Ada  ")
        verify(button.enabled)
        keyClick(Qt.Key_Return)
        compare(testApp.model.user, "Ada")
        verify(!root.welcome)
        verify(findChild(root, "sidebar").visible)
    }

    // The welcome never puts the keyboard into its field itself: what is typed first goes neither
    // there nor into a chat hidden under it. Tab gives the field the keyboard; once the welcome
    // closes the chat box has it.
    function test_theFieldTakesTheKeyboardOnlyWhenGivenThenTheChatBoxHasIt() {
        const root = createTemporaryObject(rootView, test)
        const field = findChild(root, "nameField")
        // The layout behind the welcome is made once its first frame is on screen.
        tryVerify(() => findChild(root, "composerField") !== null)
        const box = findChild(root, "composerField")
        verify(!field.activeFocus)
        verify(!box.activeFocus)
        type("Bo")
        keyClick(Qt.Key_Return)
        compare(field.text, "")
        compare(box.text, "")
        compare(testApp.model.user, "")
        keyClick(Qt.Key_Tab)
        verify(field.activeFocus)
        type("Ada")
        keyClick(Qt.Key_Return)
        compare(testApp.model.user, "Ada")
        verify(!testApp.model.inChat)
        compare(box.text, "")
        tryVerify(() => box.activeFocus)
        type("hi")
        compare(box.text, "hi")
        box.text = ""
    }

    // The layout behind the welcome waits for the welcome's first frame; a name given before it is
    // made finishes it at once.
    function test_theLayoutBehindTheWelcomeComesAfterItsFirstFrame() {
        const root = createTemporaryObject(rootView, test)
        const wide = findChild(root, "wideLayout")
        compare(wide.status, Loader.Null)
        testApp.model.user = "Ada"
        compare(wide.status, Loader.Ready)
        verify(findChild(root, "sidebar").visible)
    }

    function test_theContinueButtonSubmitsTheCleanName() {
        const root = createTemporaryObject(rootView, test)
        const field = findChild(root, "nameField")
        field.text = "\tGrace Hopper \n"
        mouseClick(findChild(root, "continueButton"))
        compare(testApp.model.user, "Grace Hopper")
    }

    function test_theFilmShowsOnlyInWideWindows_data() {
        return [{ tag: "860", width: 860, film: false }, { tag: "861", width: 861, film: true },
                { tag: "1320", width: 1320, film: true }]
    }
    function test_theFilmShowsOnlyInWideWindows(data) {
        const root = createTemporaryObject(rootView, test, { width: data.width })
        compare(findChild(root, "filmColumn").visible, data.film)
    }

    function test_theFilmFallsBackToTheStillThenASymbol() {
        compare(createTemporaryObject(video, test, { name: "login-film" }).showing, "film")
        compare(createTemporaryObject(video, test, { name: "no-such-film" }).showing, "symbol")
        compare(Logos.stillSource("login-film"), "qrc:/brisel/media/login-film.jpg")
        compare(Logos.filmSource("no-such-film"), "")
    }

    // A film the media framework can't play (here a script, as a computer without the decoders finds
    // the real one): the still stays.
    function test_aFilmThatCantPlayLeavesTheStill() {
        const shown = createTemporaryObject(video, test, { name: "login-film", film: "qrc:/brisel/browser/relay.js" })
        const still = findChild(shown, "filmStill")
        tryVerify(() => shown.started)
        tryVerify(() => shown.filmFailed, 10000)
        verify(still.visible)
        compare(still.source, Logos.stillSource("login-film"))
    }
}
