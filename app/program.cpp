#include "program.h"

#include "help/frmhelp.h"
#include "main/main.h"
#include "note/excuseme.h"
#include "note/frmexcuseinfo.h"
#include "platform/controls/accessible.h"
#include "platform/controls/picture.h"
#include "platform/core/trace.h"
#include "platform/speech/speaker.h"

#include <QApplication>

namespace fib {

Program::Program(bool speak) : voice_(speak ? std::make_unique<platform::speech::Speaker>() : nullptr) {}
Program::~Program() = default;

void Program::named(QWidget &window, const QString &name)
{
    window.setObjectName(name);
    emit windowCreated(name);
}

void Program::start()
{
    // The program's icon, on every window's title bar.
    QApplication::setWindowIcon(platform::readIcon(iconResource()));
    main_ = std::make_unique<Main>();
    Main &m = *main_;
    connect(m.DBPush1, &QAbstractButton::clicked, this, &Program::DBPush1_Click);
    connect(m.DBPush2, &QAbstractButton::clicked, this, [this, &m] {
        // The window system's events go on while the face speaks: no second request meanwhile.
        if (talking_)
            return;
        qCDebug(lcRequest, "begin: excuse");
        talking_ = true;
        DBPush2_Click(m, excuses_, voice_.get());
        talking_ = false;
        if (exitWhenDone_)
            return DBPush1_Click();
        platform::announce(m, m.Label1->caption()); // what the face says, for screen readers too
        qCDebug(lcRequest, "end: excuse %d", excuses_.ExcuseIndex);
    });
    connect(m.DBPush3, &QAbstractButton::clicked, &m, &Main::DBPush3_Click);
    connect(m.DBPush4, &QAbstractButton::clicked, this, [this] { DBPush4_Click(*this); });
    connect(m.Command1, &QAbstractButton::clicked, &m, &Main::Command1_Click);
    connect(m.mnuhelp, &platform::MenuItem::clicked, this, [this] {
        qCDebug(lcRequest, "begin: help");
        mnuhelp_Click(*this);
        qCDebug(lcRequest, "end: help");
    });
    // Closing the main window through its frame ends the program, as Exit does.
    connect(&m, &platform::Form::closeRequested, this, &Program::DBPush1_Click);
    named(m, QStringLiteral("Main"));
    m.Form_Load();
    m.show();
}

frmHelp &Program::help()
{
    if (!help_) {
        help_ = std::make_unique<frmHelp>();
        connect(help_->DBPush1, &QAbstractButton::clicked, this, [this] { frmHelp_DBPush1_Click(*this); });
        // The help window has no frame controls; a close forced by the window manager acts as
        // the return button, so the program is never left with no window.
        connect(help_.get(), &platform::Form::closeRequested, this, [this] { frmHelp_DBPush1_Click(*this); });
        named(*help_, QStringLiteral("frmHelp"));
        help_->Form_Load();
    }
    return *help_;
}

frmExcuseInfo &Program::excuseInfo()
{
    if (!excuseInfo_) {
        excuseInfo_ = std::make_unique<frmExcuseInfo>();
        connect(excuseInfo_->DBPush1, &QAbstractButton::clicked, this, [this] { frmExcuseInfo_DBPush1_Click(*this); });
        connect(excuseInfo_->DBPush2, &QAbstractButton::clicked, this, [this] { frmExcuseInfo_DBPush2_Click(*this); });
        connect(excuseInfo_.get(), &platform::Form::closeRequested, this,
                [this] { frmExcuseInfo_DBPush2_Click(*this); });
        named(*excuseInfo_, QStringLiteral("frmExcuseInfo"));
    }
    return *excuseInfo_;
}

excuseme &Program::note()
{
    if (!note_) {
        note_ = std::make_unique<excuseme>();
        connect(note_->DBPush1, &QAbstractButton::clicked, this, [this] { excuseme_DBPush1_Click(*this); });
        connect(note_->DBPush2, &QAbstractButton::clicked, this, [this] { excuseme_DBPush2_Click(*this); });
        connect(note_.get(), &platform::Form::closeRequested, this, [this] { excuseme_DBPush2_Click(*this); });
        named(*note_, QStringLiteral("excuseme"));
    }
    return *note_;
}

void Program::DBPush1_Click()
{
    if (talking_ && voice_) {
        voice_->stop();
        exitWhenDone_ = true;
        return;
    }
    main_->destroyWindow();
    if (help_)
        help_->destroyWindow();
    QCoreApplication::exit(0);
}

} // namespace fib
