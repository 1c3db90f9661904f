#include "framework/ui/AppIdentity.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>

#include "framework/runtime/MainThread.h"
#include "framework/runtime/RuntimeException.h"

namespace fw {

void SetAppIdentity(const AppIdentity& identity) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    throw RuntimeException("SetAppIdentity before RuntimeInit");
  if (!IsMainThread()) throw RuntimeException("SetAppIdentity off the main thread");
  // Not the display name: the platform would append that to every window
  // title, and the windows' titles are their own.
  QCoreApplication::setApplicationName(QString::fromStdString(identity.name));
  QGuiApplication::setDesktopFileName(QString::fromStdString(identity.desktopEntry));
  QIcon icon;
  for (const std::string& file : identity.iconFiles) {
    QPixmap picture(QString::fromStdString(file));
    if (!picture.isNull()) icon.addPixmap(picture);
  }
  QApplication::setWindowIcon(icon);
}

}  // namespace fw
