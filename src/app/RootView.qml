import QtQuick
import Ampwright.AmpViews
import Ampwright.App

// Every main window's content: the theme's background under the home view.
ThemeBackground {
    id: root

    required property ViewEnvironment environment
    required property ZozavApp app

    HomeView {
        anchors.fill: parent
        environment: root.environment
        app: root.app
    }
}
