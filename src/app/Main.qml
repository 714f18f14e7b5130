import QtQuick
import QtQuick.Controls
import Ampwright.AmpViews
import Ampwright.App

ApplicationWindow {
    id: window

    required property ZozavApp app
    required property ViewEnvironment environment

    width: 1100
    height: 760
    minimumWidth: 1120
    minimumHeight: 760
    visible: true
    title: "Ampwright"

    Component.onCompleted: app.windowDidAppear()

    ZozavConnectionView {
        anchors.fill: parent
        environment: window.environment
    }
}
