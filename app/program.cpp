// The program: its windows, the wiring of every handler, and Main's Exit.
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

void Program::start()
{
    // The program's icon, on every window's title bar.
    QApplication::setWindowIcon(platform::readIcon(iconResource()));
    main_ = std::make_unique<Main>();
    Main &m = *main_;
    on(m.DBPush1, &QAbstractButton::clicked, Main_handlers::DBPush1_Click);
    connect(m.DBPush2, &QAbstractButton::clicked, this, [this, &m] {
        // The window system's events go on while the face speaks: no second request meanwhile.
        if (talking_)
            return;
        qCDebug(lcRequest, "begin: excuse");
        talking_ = true;
        Main_handlers::DBPush2_Click(*this, excuses_, voice_.get());
        talking_ = false;
        if (exitWhenDone_)
            return Main_handlers::DBPush1_Click(*this);
        platform::announce(m, m.Label1->caption()); // what the face says, for screen readers too
        qCDebug(lcRequest, "end: excuse %d", excuses_.ExcuseIndex);
    });
    connect(m.DBPush3, &QAbstractButton::clicked, this, [this, &m] {
        Main_handlers::DBPush3_Click(*this);
        platform::announce(m, m.aboutText()); // what the about layout shows, for screen readers too
    });
    on(m.DBPush4, &QAbstractButton::clicked, Main_handlers::DBPush4_Click);
    on(m.Command1, &QAbstractButton::clicked, Main_handlers::Command1_Click);
    connect(m.mnuhelp, &platform::MenuItem::clicked, this, [this] {
        qCDebug(lcRequest, "begin: help");
        Main_handlers::mnuhelp_Click(*this);
        platform::announce(help(), help().spokenText()); // the explanations, for screen readers too
        qCDebug(lcRequest, "end: help");
    });
    // Closing the main window through its frame ends the program, as Exit does.
    on(&m, &platform::Form::closeRequested, Main_handlers::DBPush1_Click);
    m.setObjectName(QStringLiteral("Main"));
    Main_handlers::Form_Load(*this);
    m.show();
}

frmHelp &Program::help()
{
    if (!help_) {
        help_ = std::make_unique<frmHelp>();
        on(help_->DBPush1, &QAbstractButton::clicked, frmHelp_handlers::DBPush1_Click);
        // The help window has no frame controls; a close forced by the window manager acts as
        // the return button, so the program is never left with no window.
        on(help_.get(), &platform::Form::closeRequested, frmHelp_handlers::DBPush1_Click);
        help_->setObjectName(QStringLiteral("frmHelp"));
        frmHelp_handlers::Form_Load(*this);
    }
    return *help_;
}

frmExcuseInfo &Program::excuseInfo()
{
    if (!excuseInfo_) {
        excuseInfo_ = std::make_unique<frmExcuseInfo>();
        connect(excuseInfo_->DBPush1, &QAbstractButton::clicked, this, [this] {
            frmExcuseInfo_handlers::DBPush1_Click(*this);
            platform::announce(note(), note().spokenText()); // the note as written, for screen readers too
        });
        on(excuseInfo_->DBPush2, &QAbstractButton::clicked, frmExcuseInfo_handlers::DBPush2_Click);
        on(excuseInfo_.get(), &platform::Form::closeRequested, frmExcuseInfo_handlers::DBPush2_Click);
        excuseInfo_->setObjectName(QStringLiteral("frmExcuseInfo"));
    }
    return *excuseInfo_;
}

bool Program::stopTalking()
{
    if (!talking_ || !voice_)
        return false;
    voice_->stop();
    exitWhenDone_ = true;
    return true;
}

excuseme &Program::note()
{
    if (!note_) {
        note_ = std::make_unique<excuseme>();
        on(note_->DBPush1, &QAbstractButton::clicked, excuseme_handlers::DBPush1_Click);
        on(note_->DBPush2, &QAbstractButton::clicked, excuseme_handlers::DBPush2_Click);
        on(note_.get(), &platform::Form::closeRequested, excuseme_handlers::DBPush2_Click);
        note_->setObjectName(QStringLiteral("excuseme"));
    }
    return *note_;
}

void Main_handlers::DBPush1_Click(Program &p)
{
    if (p.stopTalking())
        return;
    p.main().destroyWindow();
    if (frmHelp *help = p.createdHelp())
        help->destroyWindow();
    QCoreApplication::exit(0);
}

} // namespace fib
