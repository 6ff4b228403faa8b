#include "LoginPassword.h"

#include "LoginCheck.h"
#include "ProgramModules.h"

#include <QCoreApplication>

#include <cstring>

#include <pwd.h>
#include <unistd.h>

namespace LoginPassword {
namespace {
constexpr std::size_t ProblemBytes = 512;

struct LoginModule {
    OrvaneCheckLoginFunction checkLogin = nullptr;
    QString problem;
};

LoginModule Load()
{
    const LoadedModule loaded =
        LoadProgramModule(QStringLiteral(ORVANE_PAM_MODULE), {LoginCheck::CheckLoginName});
    LoginModule module;
    module.problem = loaded.problem;
    if (!loaded.functions.isEmpty())
        module.checkLogin = reinterpret_cast<OrvaneCheckLoginFunction>(loaded.functions[0]);
    return module;
}

const LoginModule& Module()
{
    static const LoginModule module = Load();
    return module;
}
} // namespace

QString Unavailable()
{
    return Module().problem;
}

Checked Check(const QString& typed)
{
    Checked checked;
    if (!Module().checkLogin) {
        checked.problem = Module().problem;
        return checked;
    }
    const passwd* user = ::getpwuid(::geteuid());
    if (!user || !user->pw_name) {
        //: Why the login password cannot be checked.
        checked.problem = QCoreApplication::translate("LoginPassword", "this user has no name in the system");
        return checked;
    }
    QByteArray password = typed.toUtf8();
    char problem[ProblemBytes] = {};
    const int result = Module().checkLogin(LoginCheck::Service, user->pw_name, password.constData(), problem,
                                           sizeof problem);
    explicit_bzero(password.data(), size_t(password.size()));
    checked.accepted = result == 1;
    if (result < 0)
        checked.problem = QString::fromLocal8Bit(problem);
    return checked;
}
} // namespace LoginPassword
