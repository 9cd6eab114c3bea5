// A stand-in StatusNotifierItem host for the tray tests: it owns the watcher's
// name on the session bus, says a host is registered, and keeps the items that
// register, as the watcher of a desktop that draws tray menus itself would.
// It answers from a thread and a connection of its own: Qt's tray calls it
// synchronously from the program's thread.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QStringList>
#include <QThread>

class StatusNotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ IsStatusNotifierHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ ProtocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ RegisteredStatusNotifierItems)

public:
    ~StatusNotifierWatcher() override {
        m_thread.quit();
        m_thread.wait();
    }

    // Registers on the session bus; false when that fails.
    bool Start() {
        m_thread.start();
        moveToThread(&m_thread);
        bool started = false;
        QMetaObject::invokeMethod(
            this,
            [this, &started] {
                QDBusConnection bus = QDBusConnection::connectToBus(
                    QDBusConnection::SessionBus, QStringLiteral("mobrik-test-watcher"));
                started = bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), this,
                                             QDBusConnection::ExportAllSlots |
                                                 QDBusConnection::ExportAllProperties) &&
                          bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
            },
            Qt::BlockingQueuedConnection);
        return started;
    }

    bool IsStatusNotifierHostRegistered() const { return true; }
    int ProtocolVersion() const { return 0; }
    QStringList RegisteredStatusNotifierItems() const {
        QMutexLocker lock(&m_mutex);
        return m_items;
    }

    // A host's click on every registered item, as a panel sends it: "Activate"
    // (left click), "SecondaryActivate" (middle click), "ContextMenu".
    void Click(const QString& method) {
        QMetaObject::invokeMethod(this, [this, method] {
            QDBusConnection bus(QStringLiteral("mobrik-test-watcher"));
            for (const QString& item : RegisteredStatusNotifierItems()) {
                QDBusMessage call = QDBusMessage::createMethodCall(
                    item, QStringLiteral("/StatusNotifierItem"),
                    QStringLiteral("org.kde.StatusNotifierItem"), method);
                call << 0 << 0; // the pointer's position on the screen
                bus.send(call);
            }
        });
    }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& service) {
        QMutexLocker lock(&m_mutex);
        m_items << service;
    }
    void RegisterStatusNotifierHost(const QString&) {}

private:
    QThread m_thread;
    mutable QMutex m_mutex;
    QStringList m_items;
};
