import QtQuick
import Ampwright.AmpViews
import Ampwright.App

// Every main window's content: the theme's background under the home view;
// it makes the tone browser's store and runs the start-up task.
ThemeBackground {
    id: root

    required property ViewEnvironment environment
    required property ZozavApp app
    readonly property alias viewModel: rootModel

    RootModel {
        id: rootModel
        environment: root.environment
    }

    HomeView {
        anchors.fill: parent
        environment: root.environment
        app: root.app
    }
}
