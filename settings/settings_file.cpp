#include "settings/settings_file.h"

#include "platform/inifile.h"
#include "platform/runtime.h"

QString DataFolderPath()
{
    return platform::GetRunDirectory() + u"\\data"_qs;
}

QString RecordDatabasePath()
{
    return platform::GetRunDirectory() + u"\\data\\rz.edb"_qs;
}

QString SettingsFilePath()
{
    return platform::GetRunDirectory() + u"\\data\\data.ini"_qs;
}

QString ReadSetting(const QString &section, const QString &key)
{
    return platform::ReadIniText(SettingsFilePath(), section, key);
}

const QStringList &SmtpServerList()
{
    static const QStringList servers = {u"smtp.qq.com"_qs, u"smtp.163.com"_qs, u"smtp.aliyun.com"_qs};
    return servers;
}

const QVector<DefaultSetting> &DefaultSettings()
{
    static const QVector<DefaultSetting> defaults = {
        {u"1.0"_qs, u"工程名称"_qs, u"******工程"_qs},
        {u"1.0"_qs, u"服务器地址"_qs, SmtpServerList().first()},
        {u"1.0"_qs, u"发件人地址"_qs, u"填发件人如worklog@qq.com"_qs},
        {u"1.0"_qs, u"登录密码"_qs, u"填发件人邮箱密码"_qs},
        {u"界面"_qs, u"表头"_qs, u"施工日志"_qs},
        {u"界面"_qs, u"项目部"_qs, u"项目部"_qs},
        {u"界面"_qs, u"sz1"_qs, u"工作情况"_qs},
        {u"界面"_qs, u"sz2"_qs, u"遇到的问题"_qs},
        {u"界面"_qs, u"sz3"_qs, u"负责人签字"_qs},
        {u"界面"_qs, u"sz4"_qs, u"天气"_qs},
        {u"界面"_qs, u"sz5"_qs, u"气温"_qs},
    };
    return defaults;
}
