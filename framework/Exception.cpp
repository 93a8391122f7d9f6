#include "framework/Exception.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace {
// The system's reason in the message's own language, Japanese, whatever the locale: the whole
// window speaks Japanese, under C as under a Japanese locale. A reason without words of its own here
// keeps the system's English ones, with its number.
CString ReasonOf(int nErrno) {
  switch (nErrno) {
    case EPERM:
      return "許可されていない操作です";
    case ENOENT:
      return "そのようなファイルやディレクトリはありません";
    case EINTR:
      return "システム コールが割り込まれました";
    case EIO:
      return "入出力エラーです";
    case ENXIO:
      return "そのようなデバイスやアドレスはありません";
    case EBADF:
      return "ファイル記述子が不正です";
    case EAGAIN:
      return "リソースが一時的に利用できません";
    case ENOMEM:
      return "メモリを確保できません";
    case EACCES:
      return "アクセスが拒否されました";
    case EBUSY:
      return "デバイスやリソースが使用中です";
    case EEXIST:
      return "ファイルが存在します";
    case ENODEV:
      return "そのようなデバイスはありません";
    case ENOTDIR:
      return "ディレクトリではありません";
    case EISDIR:
      return "ディレクトリです";
    case EINVAL:
      return "引数が無効です";
    case ENFILE:
      return "システム全体で開いているファイルが多すぎます";
    case EMFILE:
      return "開いているファイルが多すぎます";
    case ETXTBSY:
      return "テキスト ファイルが使用中です";
    case EFBIG:
      return "ファイルが大きすぎます";
    case ENOSPC:
      return "デバイスに空き領域がありません";
    case EROFS:
      return "読み込み専用のファイル システムです";
    case ENAMETOOLONG:
      return "ファイル名が長すぎます";
    case ELOOP:
      return "シンボリック リンクの段数が多すぎます";
    case EOVERFLOW:
      return "値がデータ型に対して大きすぎます";
    case ENOTCONN:
      return "接続されていません";
    case ETIMEDOUT:
      return "接続がタイムアウトしました";
    case EHOSTDOWN:
      return "ホストがダウンしています";
    case ESTALE:
      return "ファイル ハンドルが古くなっています";
    case EDQUOT:
      return "ディスクの使用量の上限を超えました";
    case ENOMEDIUM:
      return "メディアが見つかりません";
    default:
      break;
  }
  const char* psz = strerrordesc_np(nErrno);
  return CString(("システムのエラーです (" + std::to_string(nErrno) + ": " +
                  (psz != nullptr ? psz : "Unknown error") + ")")
                     .c_str());
}

LPCTSTR LeadOf(CFileException::Operation op) {
  switch (op) {
    case CFileException::Operation::open:
      return "を開けません。";
    case CFileException::Operation::seek:
      return "の位置を移動できません。";
    case CFileException::Operation::read:
      return "を読み込めません。";
    case CFileException::Operation::length:
      return "の長さを取得できません。";
  }
  return "を扱えません。";
}
}  // namespace

CFileException::CFileException(Operation op, int nErrno, const CString& strFileName)
    : m_lOsError(nErrno), m_operation(op), m_strReason(ReasonOf(nErrno)), m_strFileName(strFileName) {}

CFileException::CFileException(Operation op, const CString& strReason, const CString& strFileName)
    : m_operation(op), m_strReason(strReason), m_strFileName(strFileName) {}

CString CFileException::GetErrorMessage() const {
  CString str = "ファイル \"";
  // A name may hold line breaks or direction controls: it is shown as the characters it is made of.
  str += AfxEscapeText(m_strFileName);
  str += "\" ";
  str += LeadOf(m_operation);
  if (!m_strReason.IsEmpty()) {
    str += "\n理由: ";
    str += m_strReason;
  }
  return str;
}

CString CMemoryException::GetErrorMessage() const {
  return CString("メモリが不足しています。");
}
