/*
 * Declares the columns of six local database tables as static arrays, each with a name and a
 * declared SQL type. The Options columns also say how the default row fills each one. Every
 * exported Table pairs a table name with a span over one of these arrays, so the array order is
 * the column order. CreateStatement turns a Table into SQL by joining its columns in that order,
 * and it uses only names and types; the DefaultKind and value fields are left to code that builds
 * the default Options row.
 */
#include "core/DatabaseSchema.h"

namespace DatabaseSchema {

namespace {

// These columns give no kind, so all are DefaultKind::None and none takes part in a default row.
const Column VersionColumns[] = {
    {"ID", "integer primary key"}, {"MainVer", "char(64)"},    {"OptionsVer", "char(64)"},  {"UserVer", "char(64)"},
    {"ContactsVer", "char(64)"},   {"HistoryVer", "char(64)"}, {"MessagesVer", "char(64)"}, {"GroupsVer", "char(64)"},
};
// Every column here names a kind, so each has a rule for the default row, and ID defaults to 1.
// Integer values are texts read as numbers, such as "-1" for logLevel. Text columns with "" get
// empty text, while Null columns stay NULL. The folder kinds need no value text because the folder
// supplies it. "RecordFiles" is stored in its base64url form, not as written.
const Column OptionsColumns[] = {
    {"ID", "integer primary key", DefaultKind::Integer, "1"},
    {"AGC", "integer", DefaultKind::Integer, "1"},
    {"AEC", "integer", DefaultKind::Integer, "1"},
    {"VAD", "integer", DefaultKind::Integer, "0"},
    {"CNG", "integer", DefaultKind::Integer, "0"},
    {"ARPath", "nvarchar(512)", DefaultKind::ProgramFolder},
    {"ARName", "char(128)", DefaultKind::Base64Text, "RecordFiles"},
    {"VRPath", "nvarchar(512)", DefaultKind::ProgramFolder},
    {"VRName", "char(128)", DefaultKind::Base64Text, "RecordFiles"},
    {"DTMFMode", "integer", DefaultKind::Integer, "0"},
    {"DTMFPayload", "integer", DefaultKind::Integer, "101"},
    {"DTMFDuration", "integer", DefaultKind::Integer, "160"},
    {"Jitbuffer", "integer", DefaultKind::Integer, "4"},
    {"AudioInputDeviceId", "integer", DefaultKind::Integer, "0"},
    {"AudioOutputDeviceId", "integer", DefaultKind::Integer, "0"},
    {"VideoDeviceId", "integer", DefaultKind::Integer, "0"},
    {"KeepLive", "integer", DefaultKind::Integer, "1"},
    {"AutoLoginSIPUri", "nvarchar(1024)", DefaultKind::Text, ""},
    {"EnableAudioCodec1", "char(32)", DefaultKind::Text, "G.729"},
    {"EnableAudioCodec2", "char(32)", DefaultKind::Text, "G.711 aLaw"},
    {"EnableAudioCodec3", "char(32)", DefaultKind::Text, "G.711 uLaw"},
    {"EnableAudioCodec4", "char(32)", DefaultKind::Text, ""},
    {"EnableAudioCodec5", "char(32)", DefaultKind::Text, ""},
    {"EnableAudioCodec6", "char(32)", DefaultKind::Text, ""},
    {"EnableAudioCodec7", "char(32)", DefaultKind::Text, ""},
    {"EnableAudioCodec8", "char(32)", DefaultKind::Text, ""},
    {"EnableAudioCodec9", "char(32)", DefaultKind::Text, ""},
    {"EnableAudioCodec10", "char(32)", DefaultKind::Text, ""},
    {"EnableAudioCodec11", "char(32)", DefaultKind::Text, ""},
    {"DisableAudioCodec1", "char(32)", DefaultKind::Text, "G.722.1"},
    {"DisableAudioCodec2", "char(32)", DefaultKind::Text, "G.722"},
    {"DisableAudioCodec3", "char(32)", DefaultKind::Text, "AMR-WB"},
    {"DisableAudioCodec4", "char(32)", DefaultKind::Text, "SPEEX-WB"},
    {"DisableAudioCodec5", "char(32)", DefaultKind::Text, "SPEEX"},
    {"DisableAudioCodec6", "char(32)", DefaultKind::Text, "GSM"},
    {"DisableAudioCodec7", "char(32)", DefaultKind::Text, "iLBC"},
    {"DisableAudioCodec8", "char(32)", DefaultKind::Text, "AMR"},
    {"DisableAudioCodec9", "char(32)", DefaultKind::Text, ""},
    {"DisableAudioCodec10", "char(32)", DefaultKind::Text, ""},
    {"DisableAudioCodec11", "char(32)", DefaultKind::Text, ""},
    {"EnableVideoCodec1", "char(32)", DefaultKind::Text, "H.264"},
    {"EnableVideoCodec2", "char(32)", DefaultKind::Text, "H.263"},
    {"EnableVideoCodec3", "char(32)", DefaultKind::Text, ""},
    {"DisableVideoCodec1", "char(32)", DefaultKind::Text, "H.263+(1998)"},
    {"DisableVideoCodec2", "char(32)", DefaultKind::Text, ""},
    {"DisableVideoCodec3", "char(32)", DefaultKind::Text, ""},
    {"ReverseLocalVideo", "integer", DefaultKind::Integer, "0"},
    {"ReverseReceivedVideo", "integer", DefaultKind::Integer, "0"},
    {"ReverseSendingVideo", "integer", DefaultKind::Integer, "0"},
    {"VideoImageQualityLevel", "integer", DefaultKind::Integer, "2"},
    {"ForwardTo", "char(512)", DefaultKind::Text, ""},
    {"BusyForwardTo", "char(512)", DefaultKind::Text, ""},
    {"NetworkInterface", "char(20)", DefaultKind::Text, ""},
    {"DisableCABAC", "integer", DefaultKind::Integer, "0"},
    {"NoAnswerForwardTo", "char(512)", DefaultKind::Text, ""},
    {"NoAnwerWaitSeconds", "integer", DefaultKind::Integer, "0"},
    {"AudioRtpMiniPort", "integer", DefaultKind::Integer, "0"},
    {"AudioRtpMaxPort", "integer", DefaultKind::Integer, "0"},
    {"VideoRtpMiniPort", "integer", DefaultKind::Integer, "0"},
    {"VideoRtpMaxPort", "integer", DefaultKind::Integer, "0"},
    {"Language", "char(64)", DefaultKind::Text, "SP_CHS"},
    {"EnableMwi", "integer", DefaultKind::Integer, "0"},
    {"RtpKeepLive", "integer", DefaultKind::Integer, "1"},
    {"LastLoginUri", "nvarchar(1024)", DefaultKind::Text, ""},
    {"AutoUpgrade", "integer", DefaultKind::Integer, "1"},
    {"VideoResolution", "integer", DefaultKind::Integer, "1"},
    {"SessionTimerTime", "integer", DefaultKind::Integer, "0"},
    {"AudioDSCP", "integer", DefaultKind::Integer, "0"},
    {"AudioServiceType", "integer", DefaultKind::Integer, "0"},
    {"VideoDSCP", "integer", DefaultKind::Integer, "0"},
    {"VideoServiceType", "integer", DefaultKind::Integer, "0"},
    {"logLevel", "integer", DefaultKind::Integer, "-1"},
    {"logPath", "nvarchar(512)", DefaultKind::RecordingsFolder},
    {"RtpKeepAlivePayload", "integer", DefaultKind::Integer, "126"},
    {"DeltaTransmitTimeMS", "integer", DefaultKind::Integer, "40"},
    {"Priority", "integer", DefaultKind::Integer, "0"},
    {"defaultSoftphone", "integer", DefaultKind::Integer, "1"},
    {"displayIdle", "integer", DefaultKind::Integer, "0"},
    {"showTimeStamp", "integer", DefaultKind::Integer, "1"},
    {"callImmediately", "integer", DefaultKind::Integer, "0"},
    {"recordFolder", "nvarchar(512)", DefaultKind::RecordingsFolder},
    {"ANS", "integer", DefaultKind::Integer, "0"},
    {"MonitorClip", "integer", DefaultKind::Null},
    {"ClipMin", "integer", DefaultKind::Null},
    {"ClipMax", "integer", DefaultKind::Null},
    {"AutoSendVideo", "integer", DefaultKind::Integer, "1"},
    {"VoicemailNum", "char(32)", DefaultKind::Text, ""},
};
// GroupName is the primary key, so each group name can be stored only once; Contacts.GroupName has
// the same declared type.
const Column GroupsColumns[] = {
    {"GroupName", "char(128) primary key"},
    {"GroupKey", "integer"},
};
// The History text itself is the primary key, so two rows with identical History text cannot both
// be stored.
const Column HistoryColumns[] = {
    {"History", "nvarchar(1024) primary key"},
    {"Number", "char(128)"},
    {"CallType", "integer"},
};
// Keyed by SIPUri, so there is at most one row per URI.
const Column ContactsColumns[] = {
    {"SIPUri", "nvarchar(1024) primary key"},
    {"Email", "char(128)"},
    {"HomePhone", "char(128)"},
    {"WorkPhone", "char(128)"},
    {"MobilePhone", "char(128)"},
    {"FirstName", "char(128)"},
    {"LastName", "char(128)"},
    {"NickName", "char(128)"},
    {"JobTitle", "char(128)"},
    {"GroupName", "char(128)"},
    {"Icon", "varchar(1024)"},
    {"blocked", "integer"},
    {"subscribed", "integer"},
    {"acceptedsubscribed", "integer"},
    {"subscribeid", "integer"},
};
// Also keyed by SIPUri; Password and XMPPPassword are declared as char(128) text like the other
// names.
const Column UserColumns[] = {
    {"SIPUri", "nvarchar(1024) primary key"},
    {"UserName", "char(128)"},
    {"AuthName", "char(128)"},
    {"Password", "char(128)"},
    {"ProxyServer", "nvarchar(512)"},
    {"ProxyPort", "integer"},
    {"UserDomain", "char(512)"},
    {"StunServer", "nvarchar(512)"},
    {"StunServerPort", "integer"},
    {"RegVal", "integer"},
    {"KeepLive", "integer"},
    {"rport", "integer"},
    {"XMPPUserName", "char(128)"},
    {"XMPPPassword", "char(128)"},
    {"XMPPServer", "nvarchar(512)"},
    {"XMPPServerPort", "integer"},
    {"XMPPTLS", "integer"},
    {"XMPPResource", "char(128)"},
    {"Tls", "integer"},
    {"Srtp", "integer"},
    {"displayName", "nvarchar(1024)"},
    {"Transport", "integer"},
    {"OutboundServer", "nvarchar(512)"},
    {"OutboundPort", "integer"},
    {"ipv6", "integer"},
};

} // namespace

// Each span covers its whole array, so adding an entry to an array adds a column to that table's
// create statement.
const Table Version{"Version", VersionColumns};
const Table Options{"Options", OptionsColumns};
const Table Groups{"Groups", GroupsColumns};
const Table History{"History", HistoryColumns};
const Table Contacts{"Contacts", ContactsColumns};
const Table User{"User", UserColumns};

// The type text is pasted in as it is, so constraints such as "primary key" come with it, and
// names are not quoted. Groups gives "create table Groups (GroupName char(128) primary key,
// GroupKey integer)".
std::string CreateStatement(const Table &table)
{
	std::string sql = std::string("create table ") + table.name + " (";
	bool first = true;
	for (const Column &column : table.columns) {
		// The first flag puts ", " only between columns; an empty span would give "create table X
		// ()".
		if (!first)
			sql += ", ";
		first = false;
		sql += column.name;
		sql += ' ';
		sql += column.type;
	}
	return sql + ")";
}

} // namespace DatabaseSchema
