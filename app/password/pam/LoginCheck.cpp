// orvane_pam: the login password checked through PAM, as screen lockers do. Plain C++, no Qt.
#include "LoginCheck.h"

#include <security/pam_appl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
struct Conversation {
    const char* password;
};

// Answers every prompt with the password typed (a module may ask with or without echo); messages are not
// shown: the lock shows its own.
int Converse(int count, const struct pam_message** messages, struct pam_response** responses, void* data)
{
    if (count <= 0 || count > PAM_MAX_NUM_MSG)
        return PAM_CONV_ERR;
    auto* replies = static_cast<pam_response*>(std::calloc(size_t(count), sizeof(pam_response)));
    if (!replies)
        return PAM_BUF_ERR;
    const auto* conversation = static_cast<const Conversation*>(data);
    for (int i = 0; i < count; ++i) {
        const int style = messages[i]->msg_style;
        if (style != PAM_PROMPT_ECHO_OFF && style != PAM_PROMPT_ECHO_ON)
            continue;
        replies[i].resp = strdup(conversation->password);
        if (!replies[i].resp) {
            for (int j = 0; j < i; ++j) {
                if (replies[j].resp) {
                    explicit_bzero(replies[j].resp, std::strlen(replies[j].resp));
                    std::free(replies[j].resp);
                }
            }
            std::free(replies);
            return PAM_BUF_ERR;
        }
    }
    *responses = replies;
    return PAM_SUCCESS;
}
} // namespace

extern "C" __attribute__((visibility("default"))) int orvane_check_login(const char* service,
                                                                         const char* user,
                                                                         const char* password, char* problem,
                                                                         std::size_t problemSize)
{
    Conversation conversation{password};
    const pam_conv conv{Converse, &conversation};
    pam_handle_t* handle = nullptr;
    int status = pam_start(service, user, &conv, &handle);
    if (status != PAM_SUCCESS) {
        std::snprintf(problem, problemSize, "%s", pam_strerror(handle, status));
        return -1;
    }
    status = pam_authenticate(handle, PAM_DISALLOW_NULL_AUTHTOK);
    // A password that has expired still proves who is at the keyboard; only an account that may not log in
    // at all is refused.
    if (status == PAM_SUCCESS) {
        const int account = pam_acct_mgmt(handle, 0);
        if (account != PAM_SUCCESS && account != PAM_NEW_AUTHTOK_REQD)
            status = account;
    }
    int result = 0;
    if (status == PAM_SUCCESS) {
        result = 1;
    } else if (status != PAM_AUTH_ERR && status != PAM_USER_UNKNOWN && status != PAM_MAXTRIES &&
               status != PAM_PERM_DENIED && status != PAM_ACCT_EXPIRED) {
        std::snprintf(problem, problemSize, "%s", pam_strerror(handle, status));
        result = -1;
    }
    pam_end(handle, status);
    return result;
}
