import QtQuick
import Tandrel.Presentation

// The window's notice line: one line about a problem that stops nothing (the configuration, the
// chat store), shown above everything while it lasts. The log tells how to fix it.
Rectangle {
    id: banner
    objectName: "noticeBanner"
    NoticeLineHolder { id: holder }
    visible: holder.text !== ""
    height: visible ? line.implicitHeight + 8 : 0
    color: Theme.error
    AppText {
        id: line
        objectName: "noticeText"
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        text: holder.text
        textStyle: "caption"
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
