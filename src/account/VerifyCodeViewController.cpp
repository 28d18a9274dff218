#include "account/VerifyCodeViewController.h"

namespace hl {

VerifyCodeViewController::VerifyCodeViewController(bool isLogin) : m_isLogin(isLogin) {}

}  // namespace hl
