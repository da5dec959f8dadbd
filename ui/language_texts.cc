// Every text of the stub's dialogs and message boxes, per language, in TextId
// order. Some languages ship with texts borrowed from another one; those are
// written as references to the lender's entries so that they stay identical.
#include "ui/language_texts.h"

namespace ombrix {
namespace {

// The entries are positional: the first belongs to TextId::Title, the last to
// TextId::StartingSoon, 21 in all. Adjacent literals are joined by the compiler, so a comma marks
// the end of a text, not the end of a source line; a lost comma would merge two texts and move
// every later one to the wrong id. The "%s" counts are part of the contract with the callers: five
// for OtherVersionInstalled, two for SameVersionInstalled, three for NewerVersionInstalled, and
// one each for OtherSetupPending and ReturnToPrevious.
constexpr LanguageTexts kGerman = {
    u"Ombrix Kelvane 2012-Installation",
    u"Sprache:",
    u"Weiter",
    u"Wiederholen",
    u"Abbrechen",
    u"Benutzerdefinierte Installation",
    u"Willkommen bei der Installation von Ombrix Kelvane 2012",
    u"Wir empfehlen Ihnen, vor der Installation alle Dateien zu speichern und alle Programme zu "
    u"schließen.",
    u"%s Version %s ist bereits installiert. Sie müssen die vorhandene Version entfernen, bevor "
    u"Sie %s Version %s installieren.\r\n\r\nMöchten Sie die vorhandene Version von %s "
    u"deinstallieren?",
    u"%s ist bereits installiert.\r\n\r\nMöchten Sie %s jetzt deinstallieren?",
    u"%s Version %s kann nicht installiert werden, da bereits eine neuere Version von %s "
    u"installiert ist.",
    u"%s kann nicht installiert werden, da die Installation eines anderen Ombrix-Produkts noch "
    u"nicht abgeschlossen ist. Sie müssen Ihren Computer neu starten, um die Installation "
    u"abzuschließen.\r\n\r\nMöchten Sie Ihren Computer jetzt neu starten?",
    u"Ihre derzeit installierte Version von Ombrix Kelvane wird automatisch entfernt.",
    u"Möchten Sie die Installation von Ombrix Kelvane 2012 wirklich abbrechen?",
    u"Sie können später jederzeit zu %s zurückkehren, indem Sie es erneut installieren.\n"
    u"Ombrix Kelvane 2012 enthält alle Funktionen der Vorgängerversion und zusätzlich einige "
    u"brandneue Funktionen.",
    u"Ombrix Kelvane 2010",
    u"Ombrix Kelvane 2011",
    u"Bestätigen Sie die Installation von Ombrix Kelvane 2012",
    u"Klicken Sie auf \"Wiederholen\" und bestätigen Sie die Abfrage der Benutzerkontensteuerung "
    u"mit \"Ja\", um Ombrix Kelvane 2012 zu installieren.",
    u"Sie benötigen Administratorrechte, um Ombrix Kelvane 2012 zu installieren.\r\n\r\nBitte "
    u"melden Sie sich mit einem Benutzerkonto an, das über Administratorrechte verfügt, oder "
    u"wenden Sie sich an Ihren Administrator.",
    u"Die Installation von Ombrix Kelvane 2012 beginnt in wenigen Sekunden...",
};

// Gives a borrowing table the very pointer stored in kGerman, so a change to the German wording
// reaches the borrower without a second edit. Because it is constexpr and reads a constexpr table,
// the borrowing tables can still be built at compile time; kGerman must be defined above them for
// that. Asking by id rather than by number keeps each reference readable: German(TextId::Welcome)
// is entry 6. An id past the end of the table would stop the build in such an initializer.
constexpr const char16_t* German(TextId id) { return kGerman[static_cast<std::size_t>(id)]; }

// Nine of the 21 entries come from kGerman: the title, the welcome line, the removal notice, the
// cancel question, the return hint and the last four texts. A reference takes up one position just
// like a literal, so it has to stand exactly where its own TextId falls; German(TextId::Title) in
// second place would become the language label. To give one of these entries its own wording, put
// a literal in the same place. Before rewording a borrowed entry in kGerman, remember that it is
// shown here too.
constexpr LanguageTexts kDanish = {
    German(TextId::Title),
    u"Sprog:",
    u"Næste",
    u"Prøv igen",
    u"Annuller",
    u"Brugerdefineret installation",
    German(TextId::Welcome),
    u"Før installationen anbefaler vi, at du gemmer alle filer og lukker alle programmer.",
    u"%s version %s er allerede installeret. Du skal fjerne den eksisterende version, før du "
    u"installerer %s version %s.\r\n\r\nVil du afinstallere den eksisterende version af %s?",
    u"%s er allerede installeret.\r\n\r\nVil du afinstallere %s nu?",
    u"%s version %s kan ikke installeres, fordi en nyere version af %s allerede er installeret.",
    u"Du kan ikke installere %s, fordi installationen af et andet Ombrix-produkt endnu ikke er "
    u"fuldført. Du skal genstarte computeren for at fuldføre installationen.\r\n\r\nVil du "
    u"genstarte computeren nu?",
    German(TextId::AutoRemovalNotice),
    German(TextId::CancelConfirmation),
    German(TextId::ReturnToPrevious),
    u"Ombrix Kelvane 2010",
    u"Ombrix Kelvane 2011",
    German(TextId::ConfirmInstallation),
    German(TextId::UacRetryHint),
    German(TextId::AdminRightsRequired),
    German(TextId::StartingSoon),
};

// en-GB speaks these too.
constexpr LanguageTexts kEnglish = {
    u"Ombrix Kelvane 2012 Installation",
    u"Language:",
    u"Next",
    u"Retry",
    u"Cancel",
    u"Custom installation",
    u"Welcome to the installation of Ombrix Kelvane 2012",
    u"Before installation, we recommend that you save all files and close all programs.",
    u"%s version %s is already installed. You must remove the existing version before you "
    u"install %s version %s.\r\n\r\nWould you like to uninstall the existing version of %s?",
    u"%s is already installed.\r\n\r\nWould you like to uninstall %s now?",
    u"%s version %s cannot be installed because a more recent version of %s is already "
    u"installed.",
    u"You cannot install %s because the installation of another Ombrix product is not completed "
    u"yet. You need to restart your computer to complete the installation.\r\n\r\nWould you like "
    u"to restart your computer now?",
    u"Your currently installed version of Ombrix Kelvane will be automatically removed.",
    u"Are you sure you want to cancel the installation of Ombrix Kelvane 2012?",
    u"You can easily return to %s at a later stage by reinstalling it.\nOmbrix Kelvane 2012 "
    u"includes all the functions of the previous version plus some additional brand new "
    u"functions.",
    u"Ombrix Kelvane 2010",
    u"Ombrix Kelvane 2011",
    u"Confirm the installation of Ombrix Kelvane 2012",
    u"Click \"Retry\" and confirm the User Account Control query with \"Yes\" to install Ombrix "
    u"Kelvane 2012.",
    u"You need administrator rights to install Ombrix Kelvane 2012.\r\n\r\nPlease log on with a "
    u"user account that has Administrator permissions, or contact your administrator.",
    u"The installation of Ombrix Kelvane 2012 will start in a few seconds...",
};

// The retry hint quotes the button label, so "Repetir" in the fourth entry and in UacRetryHint
// must change together. Questions open with an inverted mark, which belongs to the sentence after
// the blank line and not to the one before it. In OtherVersionInstalled the five arguments read as
// name and installed version, then name and new version, then the name once more in the question.
// The cancel question and the confirmation carry the product name as fixed text and take no
// argument, so a new product name has to be edited in them directly.
constexpr LanguageTexts kSpanish = {
    u"Instalación deOmbrix Kelvane 2012",
    u"Idioma:",
    u"Siguiente",
    u"Repetir",
    u"Cancelar",
    u"Instalación personalizada",
    u"Bienvenido a la instalación de Ombrix Kelvane 2012",
    u"Antes de la instalación, le recomendamos que guarde todos los archivos y cierre todos los "
    u"programas.",
    u"%s versión %s ya está instalado. Debe quitar la versión existente antes de instalar %s "
    u"versión %s.\r\n\r\n¿Desea desinstalar la versión existente de %s?",
    u"%s ya está instalado.\r\n\r\n¿Desea desinstalar %s ahora?",
    u"%s versión %s no se puede instalar porque ya hay instalada una versión más reciente de %s.",
    u"No puede instalar %s porque la instalación de otro producto de Ombrix aún no ha finalizado. "
    u"Debe reiniciar el equipo para completar la instalación.\r\n\r\n¿Desea reiniciar el equipo "
    u"ahora?",
    u"La versión de Ombrix Kelvane instalada actualmente se quitará automáticamente.",
    u"¿Está seguro de que desea cancelar la instalación de Ombrix Kelvane 2012?",
    u"Puede volver fácilmente a %s más adelante si lo vuelve a instalar.\nOmbrix Kelvane 2012 "
    u"incluye todas las funciones de la versión anterior y, además, algunas funciones "
    u"completamente nuevas.",
    u"Ombrix Kelvane 2010",
    u"Ombrix Kelvane 2011",
    u"Confirme la instalación de Ombrix Kelvane 2012",
    u"Haga clic en \"Repetir\" y confirme la consulta del Control de cuentas de usuario con \"Sí\" "
    u"para instalar Ombrix Kelvane 2012.",
    u"Necesita derechos de administrador para instalar Ombrix Kelvane 2012.\r\n\r\nInicie sesión "
    u"con una cuenta de usuario que tenga permisos de administrador o póngase en contacto con el "
    u"administrador.",
    u"La instalación de Ombrix Kelvane 2012 comenzará en unos segundos...",
};

// A no-break space keeps the French question marks of the version questions
// on the line of their sentence.
constexpr LanguageTexts kFrench = {
    u"Installation de Ombrix Kelvane 2012",
    u"Langue :",
    u"Suivant",
    u"Réessayer",
    u"Annuler",
    u"Installation personnalisée",
    u"Bienvenue dans l'installation de Ombrix Kelvane 2012",
    u"Avant l'installation, nous vous recommandons d'enregistrer tous vos fichiers et de fermer "
    u"tous les programmes.",
    u"%s version %s est déjà installé. Vous devez supprimer la version existante avant "
    u"d'installer %s version %s.\r\n\r\nVoulez-vous désinstaller la version existante de "
    u"%s\u00A0?",
    u"%s est déjà installé.\r\n\r\nVoulez-vous désinstaller %s maintenant\u00A0?",
    u"%s version %s ne peut pas être installé, car une version plus récente de %s est déjà "
    u"installée.",
    u"Vous ne pouvez pas installer %s, car l'installation d'un autre produit Ombrix n'est pas "
    u"encore terminée. Vous devez redémarrer votre ordinateur pour terminer "
    u"l'installation.\r\n\r\nVoulez-vous redémarrer votre ordinateur maintenant ?",
    u"La version de Ombrix Kelvane actuellement installée sera automatiquement supprimée.",
    u"Voulez-vous vraiment annuler l'installation de Ombrix Kelvane 2012 ?",
    u"Vous pourrez facilement revenir à %s ultérieurement en le réinstallant.\nOmbrix Kelvane "
    u"2012 comprend toutes les fonctions de la version précédente, ainsi que de toutes nouvelles "
    u"fonctions.",
    u"Ombrix Kelvane 2010",
    u"Ombrix Kelvane 2011",
    u"Confirmez l'installation de Ombrix Kelvane 2012",
    u"Cliquez sur \"Réessayer\" et confirmez la demande du Contrôle de compte d'utilisateur par "
    u"\"Oui\" pour installer Ombrix Kelvane 2012.",
    u"Vous devez disposer des droits d'administrateur pour installer Ombrix Kelvane "
    u"2012.\r\n\r\nOuvrez une session avec un compte d'utilisateur disposant des autorisations "
    u"d'administrateur ou contactez votre administrateur.",
    u"L'installation de Ombrix Kelvane 2012 va commencer dans quelques secondes...",
};

// The version questions use the infinitive, "Disinstallare %s ora?", so the inserted product name
// needs no article or ending of its own. The retry hint repeats the label "Riprova" from the
// fourth entry, and both have to stay the same. Double quotes inside a text are escaped, while the
// many apostrophes are not. The administrator text is split in the source right after its blank
// line; joining adds nothing between the pieces, so the second paragraph starts directly with
// "Accedere".
constexpr LanguageTexts kItalian = {
    u"Installa Ombrix Kelvane 2012",
    u"Lingua:",
    u"Avanti",
    u"Riprova",
    u"Annulla",
    u"Installazione personalizzata",
    u"Benvenuti nell'installazione di Ombrix Kelvane 2012",
    u"Prima dell'installazione si consiglia di salvare tutti i file e di chiudere tutti i "
    u"programmi.",
    u"%s versione %s è già installato. È necessario rimuovere la versione esistente prima di "
    u"installare %s versione %s.\r\n\r\nDisinstallare la versione esistente di %s?",
    u"%s è già installato.\r\n\r\nDisinstallare %s ora?",
    u"%s versione %s non può essere installato perché è già installata una versione più recente "
    u"di %s.",
    u"Impossibile installare %s perché l'installazione di un altro prodotto Ombrix non è ancora "
    u"stata completata. Per completare l'installazione è necessario riavviare il "
    u"computer.\r\n\r\nRiavviare il computer ora?",
    u"La versione di Ombrix Kelvane attualmente installata verrà rimossa automaticamente.",
    u"Annullare davvero l'installazione di Ombrix Kelvane 2012?",
    u"Sarà possibile tornare facilmente a %s in un secondo momento reinstallandolo.\nOmbrix "
    u"Kelvane 2012 include tutte le funzioni della versione precedente e in più alcune funzioni "
    u"completamente nuove.",
    u"Ombrix Kelvane 2010",
    u"Ombrix Kelvane 2011",
    u"Confermare l'installazione di Ombrix Kelvane 2012",
    u"Fare clic su \"Riprova\" e confermare la richiesta di Controllo account utente con \"Sì\" "
    u"per installare Ombrix Kelvane 2012.",
    u"Per installare Ombrix Kelvane 2012 sono necessari i diritti di amministratore.\r\n\r\n"
    u"Accedere con un account utente che disponga delle autorizzazioni di amministratore oppure "
    u"rivolgersi all'amministratore.",
    u"L'installazione di Ombrix Kelvane 2012 avrà inizio tra pochi secondi...",
};

// Japanese puts no spaces between words, so some literals are split in the middle of one: the
// recommendation ends one piece with "しま" and starts the next with "す。". The pieces join without a
// gap, and a space added at such a split would be visible in the dialog. Where a space is wanted,
// as after a "%s", it is the last character of the piece before the split. The retry hint quotes
// the fourth entry, 再試行, in corner brackets, which need no escape. In OtherSetupPending the reason
// comes first and the product name after it; with a single argument this changes nothing for the
// caller.
constexpr LanguageTexts kJapanese = {
    u"Ombrix Kelvane 2012  インストール",
    u"言語:",
    u"次へ",
    u"再試行",
    u"キャンセル",
    u"カスタム インストール",
    u"Ombrix Kelvane 2012 のインストールへようこそ",
    u"インストールの前に、すべてのファイルを保存し、すべてのプログラムを終了することをお勧めしま"
    u"す。",
    u"%s バージョン %s は既にインストールされています。%s バージョン %s "
    u"をインストールする前に、既存のバージョンを削除する必要があります。\r\n\r\n既存のバージョンの "
    u"%s をアンインストールしますか?",
    u"%s は既にインストールされています。\r\n\r\n%s を今すぐアンインストールしますか?",
    u"%s バージョン %s は、より新しいバージョンの %s "
    u"が既にインストールされているため、インストールできません。",
    u"別の Ombrix 製品のインストールがまだ完了していないため、%s "
    u"をインストールできません。インストールを完了するには、コンピューターを再起動する必要があり"
    u"ます。\r\n\r\n今すぐコンピューターを再起動しますか?",
    u"現在インストールされている Ombrix Kelvane は自動的に削除されます。",
    u"Ombrix Kelvane 2012 のインストールをキャンセルしてもよろしいですか?",
    u"後で再インストールすれば、いつでも簡単に %s に戻すことができます。\nOmbrix Kelvane 2012 "
    u"には、以前のバージョンのすべての機能に加えて、まったく新しい機能が含まれています。",
    u"Ombrix Kelvane 2010",
    u"Ombrix Kelvane 2011",
    u"Ombrix Kelvane 2012 のインストールを確認してください",
    u"Ombrix Kelvane 2012 をインストールするには、「再試行」をクリックし、ユーザー "
    u"アカウント制御の確認に「はい」で応答してください。",
    u"Ombrix Kelvane 2012 "
    u"をインストールするには管理者権限が必要です。\r\n\r\n管理者のアクセス許可を持つユーザー "
    u"アカウントでログオンするか、管理者に問い合わせてください。",
    u"Ombrix Kelvane 2012 のインストールは数秒後に開始されます...",
};

// Korean particles depend on whether the word before them ends in a consonant, and that word is
// often an argument known only at run time. The texts therefore write both forms, as in "%s이(가)",
// "%s을(를)" and "%s(으)로", and they fit whatever name or version is inserted. The particle follows
// its placeholder without a space and has to stay attached to it. NewerVersionInstalled is split
// into two sentences but still takes name, new version and name in that order. The retry hint
// quotes the label "다시 시도" from the fourth entry.
constexpr LanguageTexts kKorean = {
    u"Ombrix Kelvane 2012 설치",
    u"언어:",
    u"다음",
    u"다시 시도",
    u"취소",
    u"사용자 지정 설치",
    u"Ombrix Kelvane 2012 설치에 오신 것을 환영합니다",
    u"설치하기 전에 모든 파일을 저장하고 모든 프로그램을 닫는 것이 좋습니다.",
    u"%s 버전 %s이(가) 이미 설치되어 있습니다. %s 버전 %s을(를) 설치하려면 먼저 기존 버전을 "
    u"제거해야 합니다.\r\n\r\n기존 버전의 %s을(를) 제거하시겠습니까?",
    u"%s이(가) 이미 설치되어 있습니다.\r\n\r\n지금 %s을(를) 제거하시겠습니까?",
    u"%s 버전 %s을(를) 설치할 수 없습니다. 더 최신 버전의 %s이(가) 이미 설치되어 있습니다.",
    u"다른 Ombrix 제품의 설치가 아직 완료되지 않았으므로 %s을(를) 설치할 수 없습니다. 설치를 "
    u"완료하려면 컴퓨터를 다시 시작해야 합니다.\r\n\r\n지금 컴퓨터를 다시 시작하시겠습니까?",
    u"현재 설치되어 있는 Ombrix Kelvane 버전은 자동으로 제거됩니다.",
    u"Ombrix Kelvane 2012 설치를 취소하시겠습니까?",
    u"나중에 다시 설치하면 언제든지 %s(으)로 쉽게 돌아갈 수 있습니다.\nOmbrix Kelvane 2012에는 "
    u"이전 버전의 모든 기능과 함께 몇 가지 새로운 기능이 추가되어 있습니다.",
    u"Ombrix Kelvane 2010",
    u"Ombrix Kelvane 2011",
    u"Ombrix Kelvane 2012 설치 확인",
    u"Ombrix Kelvane 2012을(를) 설치하려면 \"다시 시도\"를 클릭하고 사용자 계정 컨트롤 확인 "
    u"창에서 \"예\"를 선택하십시오.",
    u"Ombrix Kelvane 2012을(를) 설치하려면 관리자 권한이 필요합니다.\r\n\r\n관리자 권한이 있는 "
    u"사용자 계정으로 로그온하거나 관리자에게 문의하십시오.",
    u"잠시 후 Ombrix Kelvane 2012 설치가 시작됩니다...",
};

// The button label "Opnieuw" is quoted with a capital in the retry hint and must match the fourth
// entry. The same word in lower case is ordinary text in the restart question and in the return
// hint, so a blanket replacement of the label would damage those sentences. In
// OtherVersionInstalled the verb moves to the end, "voordat u %s versie %s installeert", but the
// arguments still arrive as name and version. ReturnToPrevious separates its two sentences with a
// single "\n", where the questions use "\r\n\r\n" for a blank line.
constexpr LanguageTexts kDutch = {
    u"Ombrix Kelvane 2012- Installatie",
    u"Taal:",
    u"Volgende",
    u"Opnieuw",
    u"Annuleren",
    u"Aangepaste installatie",
    u"Welkom bij de installatie van Ombrix Kelvane 2012",
    u"Wij raden u aan om vóór de installatie alle bestanden op te slaan en alle programma's te "
    u"sluiten.",
    u"%s versie %s is al geïnstalleerd. U moet de bestaande versie verwijderen voordat u %s versie "
    u"%s installeert.\r\n\r\nWilt u de bestaande versie van %s verwijderen?",
    u"%s is al geïnstalleerd.\r\n\r\nWilt u %s nu verwijderen?",
    u"%s versie %s kan niet worden geïnstalleerd, omdat er al een nieuwere versie van %s is "
    u"geïnstalleerd.",
    u"U kunt %s niet installeren, omdat de installatie van een ander Ombrix-product nog niet is "
    u"voltooid. U moet de computer opnieuw opstarten om de installatie te voltooien.\r\n\r\nWilt "
    u"u de computer nu opnieuw opstarten?",
    u"De momenteel geïnstalleerde versie van Ombrix Kelvane wordt automatisch verwijderd.",
    u"Weet u zeker dat u de installatie van Ombrix Kelvane 2012 wilt annuleren?",
    u"U kunt later eenvoudig terugkeren naar %s door het opnieuw te installeren.\nOmbrix Kelvane "
    u"2012 bevat alle functies van de vorige versie plus enkele gloednieuwe functies.",
    u"Ombrix Kelvane 2010",
    u"Ombrix Kelvane 2011",
    u"Bevestig de installatie van Ombrix Kelvane 2012",
    u"Klik op \"Opnieuw\" en bevestig de vraag van Gebruikersaccountbeheer met \"Ja\" om Ombrix "
    u"Kelvane 2012 te installeren.",
    u"U hebt beheerdersrechten nodig om Ombrix Kelvane 2012 te installeren.\r\n\r\nMeld u aan "
    u"met een gebruikersaccount met beheerdersmachtigingen of neem contact op met uw beheerder.",
    u"De installatie van Ombrix Kelvane 2012 begint over enkele seconden...",
};

// Polish nouns change their ending with their role in the sentence, which an inserted product name
// cannot do. Each name argument therefore follows a form of the word "program", which carries the
// ending: "Program %s" as subject, "programu %s" after a negated verb or a preposition. Versions
// follow "w wersji" for the same reason. With the name Ombrix Kelvane 2011, ReturnToPrevious reads
// "powrócić do programu Ombrix Kelvane 2011", and the name itself stays unchanged. New texts with
// a "%s" need the same support word. The label "Ponów" is repeated in the retry hint.
constexpr LanguageTexts kPolish = {
    u"Instalacja programu Ombrix Kelvane 2012",
    u"Język:",
    u"Dalej",
    u"Ponów",
    u"Anuluj",
    u"Instalacja niestandardowa",
    u"Witamy w instalacji programu Ombrix Kelvane 2012",
    u"Przed instalacją zalecamy zapisanie wszystkich plików i zamknięcie wszystkich programów.",
    u"Program %s w wersji %s jest już zainstalowany. Przed zainstalowaniem programu %s w wersji "
    u"%s należy usunąć istniejącą wersję.\r\n\r\nCzy chcesz odinstalować istniejącą wersję "
    u"programu %s?",
    u"Program %s jest już zainstalowany.\r\n\r\nCzy chcesz teraz odinstalować program %s?",
    u"Nie można zainstalować programu %s w wersji %s, ponieważ zainstalowana jest już nowsza "
    u"wersja programu %s.",
    u"Nie można zainstalować programu %s, ponieważ instalacja innego produktu Ombrix nie została "
    u"jeszcze ukończona. Aby ukończyć instalację, należy ponownie uruchomić komputer.\r\n\r\nCzy "
    u"chcesz teraz ponownie uruchomić komputer?",
    u"Obecnie zainstalowana wersja programu Ombrix Kelvane zostanie automatycznie usunięta.",
    u"Czy na pewno chcesz anulować instalację programu Ombrix Kelvane 2012?",
    u"W każdej chwili możesz łatwo powrócić do programu %s, instalując go ponownie.\nOmbrix "
    u"Kelvane 2012 zawiera wszystkie funkcje poprzedniej wersji oraz kilka zupełnie nowych "
    u"funkcji.",
    u"Ombrix Kelvane 2010",
    u"Ombrix Kelvane 2011",
    u"Potwierdź instalację programu Ombrix Kelvane 2012",
    u"Kliknij \"Ponów\" i potwierdź zapytanie funkcji Kontrola konta użytkownika przyciskiem "
    u"\"Tak\", aby zainstalować program Ombrix Kelvane 2012.",
    u"Do zainstalowania programu Ombrix Kelvane 2012 potrzebne są uprawnienia "
    u"administratora.\r\n\r\nZaloguj się na konto użytkownika z uprawnieniami administratora lub "
    u"skontaktuj się z administratorem.",
    u"Instalacja programu Ombrix Kelvane 2012 rozpocznie się za kilka sekund...",
};

// The administrator-rights paragraphs are separated by "\r\n\n" as shipped.
constexpr LanguageTexts kPortugueseBrazil = {
    u"Ombrix Kelvane 2012-Instalação",
    u"Idioma:",
    u"Avançar",
    u"Repetir",
    u"Cancelar",
    u"Instalação personalizada",
    u"Bem-vindo à instalação do Ombrix Kelvane 2012",
    u"Antes da instalação, recomendamos que você salve todos os arquivos e feche todos os "
    u"programas.",
    u"%s versão %s já está instalado. Você precisa remover a versão existente antes de instalar "
    u"%s versão %s.\r\n\r\nDeseja desinstalar a versão existente do %s?",
    u"%s já está instalado.\r\n\r\nDeseja desinstalar o %s agora?",
    u"%s versão %s não pode ser instalado porque uma versão mais recente do %s já está "
    u"instalada.",
    u"Não é possível instalar o %s porque a instalação de outro produto Ombrix ainda não foi "
    u"concluída. Você precisa reiniciar o computador para concluir a instalação.\r\n\r\nDeseja "
    u"reiniciar o computador agora?",
    u"A versão do Ombrix Kelvane instalada atualmente será removida automaticamente.",
    u"Tem certeza de que deseja cancelar a instalação do Ombrix Kelvane 2012?",
    u"Você pode voltar facilmente ao %s mais tarde, reinstalando-o.\nO Ombrix Kelvane 2012 "
    u"inclui todas as funções da versão anterior, além de algumas funções totalmente novas.",
    u"Ombrix Kelvane 2010",
    u"Ombrix Kelvane 2011",
    u"Confirme a instalação do Ombrix Kelvane 2012",
    u"Clique em \"Repetir\" e confirme a solicitação do Controle de Conta de Usuário com \"Sim\" "
    u"para instalar o Ombrix Kelvane 2012.",
    u"Você precisa de direitos de administrador para instalar o Ombrix Kelvane 2012.\r\n\nFaça "
    u"logon com uma conta de usuário que tenha permissões de administrador ou entre em contato com "
    u"o administrador.",
    u"A instalação do Ombrix Kelvane 2012 será iniciada em alguns segundos...",
};

// Product names are inserted without a Russian ending, and the sentences are built around that:
// "%s версии %s" puts the case on the word for version, and the questions use the bare infinitive
// "Удалить". The participle "установлен" is masculine and agrees with the name as a masculine
// noun, so it would need another form for a name of a different gender. OtherVersionInstalled
// names the new version in its second sentence, with the third and fourth arguments, and the old
// one again in the question with the fifth. The retry hint quotes "Повторить" from the fourth
// entry.
constexpr LanguageTexts kRussian = {
    u"Установка Ombrix Kelvane 2012",
    u"Язык:",
    u"Далее",
    u"Повторить",
    u"Отмена",
    u"Выборочная установка",
    u"Вас приветствует программа установки Ombrix Kelvane 2012",
    u"Перед установкой рекомендуется сохранить все файлы и закрыть все программы.",
    u"%s версии %s уже установлен. Перед установкой %s версии %s необходимо удалить существующую "
    u"версию.\r\n\r\nУдалить существующую версию %s?",
    u"%s уже установлен.\r\n\r\nУдалить %s сейчас?",
    u"%s версии %s не может быть установлен, так как уже установлена более новая версия %s.",
    u"Невозможно установить %s, так как установка другого продукта Ombrix ещё не завершена. Для "
    u"завершения установки необходимо перезагрузить компьютер.\r\n\r\nПерезагрузить компьютер "
    u"сейчас?",
    u"Установленная в данный момент версия Ombrix Kelvane будет удалена автоматически.",
    u"Вы действительно хотите отменить установку Ombrix Kelvane 2012?",
    u"Позже вы сможете легко вернуться к %s, установив его повторно.\nOmbrix Kelvane 2012 "
    u"содержит все функции предыдущей версии, а также несколько совершенно новых функций.",
    u"Ombrix Kelvane 2010",
    u"Ombrix Kelvane 2011",
    u"Подтвердите установку Ombrix Kelvane 2012",
    u"Нажмите \"Повторить\" и подтвердите запрос контроля учётных записей пользователей кнопкой "
    u"\"Да\", чтобы установить Ombrix Kelvane 2012.",
    u"Для установки Ombrix Kelvane 2012 необходимы права администратора.\r\n\r\nВойдите в "
    u"систему с учётной записью, имеющей права администратора, или обратитесь к администратору.",
    u"Установка Ombrix Kelvane 2012 начнётся через несколько секунд...",
};

// This table is also a lender: the Traditional Chinese one takes its Next and Cancel labels from
// here, so it has to be defined first. Both words, 下一步 and 取消, are written alike in the two
// scripts; a change to either of them shows in both languages. Punctuation inside the sentences is
// full width, and the retry hint uses curly quotes around 重试, the fourth entry, and therefore
// needs no escapes. In NewerVersionInstalled the name and new version come first and the name of
// the installed product last, as in the other languages.
constexpr LanguageTexts kChineseSimplified = {
    u"安装 Ombrix Kelvane 2012",
    u"语言：",
    u"下一步",
    u"重试",
    u"取消",
    u"自定义安装",
    u"欢迎安装 Ombrix Kelvane 2012",
    u"安装之前，建议您保存所有文件并关闭所有程序。",
    u"%s 版本 %s 已安装。在安装 %s 版本 %s 之前，必须先删除现有版本。\r\n\r\n是否要卸载现有版本的 "
    u"%s？",
    u"%s 已安装。\r\n\r\n是否要立即卸载 %s？",
    u"无法安装 %s 版本 %s，因为已安装更新版本的 %s。",
    u"无法安装 %s，因为另一个 Ombrix "
    u"产品的安装尚未完成。您需要重新启动计算机以完成安装。\r\n\r\n是否要立即重新启动计算机？",
    u"当前安装的 Ombrix Kelvane 版本将被自动删除。",
    u"确实要取消 Ombrix Kelvane 2012 的安装吗？",
    u"您以后可以通过重新安装轻松返回到 %s。\nOmbrix Kelvane 2012 "
    u"包含先前版本的所有功能，以及一些全新的功能。",
    u"Ombrix Kelvane 2010",
    u"Ombrix Kelvane 2011",
    u"确认安装 Ombrix Kelvane 2012",
    u"单击“重试”，然后在用户帐户控制提示中选择“是”，以安装 Ombrix Kelvane 2012。",
    u"您需要管理员权限才能安装 Ombrix Kelvane "
    u"2012。\r\n\r\n请使用具有管理员权限的用户帐户登录，或与管理员联系。",
    u"Ombrix Kelvane 2012 的安装将在几秒钟后开始...",
};

// Works like German() above, with kChineseSimplified as the lender: the id becomes the array
// position, and the stored pointer is returned without copying any characters.
// ChineseSimplified(TextId::Next) reads entry 2, 下一步. The table has to be defined before this
// function is used in the constexpr initializer below. Changing the order of TextId means
// reordering every table by hand, but these calls then follow by themselves, since they name the
// id.
constexpr const char16_t* ChineseSimplified(TextId id) {
  return kChineseSimplified[static_cast<std::size_t>(id)];
}

// Six entries are references. Next and Cancel come from the Simplified Chinese table, and the last
// four, from ConfirmInstallation to StartingSoon, come from kGerman, so this language depends on
// two lenders and stands below both. The other 15 are literals of its own, among them Retry, whose
// second character differs between the scripts: 重試 here, 重试 there. Placeholders follow the common
// order, for example name, new version and name in NewerVersionInstalled. A literal can take the
// place of any reference without touching the rest.
constexpr LanguageTexts kChineseTraditional = {
    u"Ombrix Kelvane 2012 安裝",
    u"語言:",
    ChineseSimplified(TextId::Next),
    u"重試",
    ChineseSimplified(TextId::Cancel),
    u"自訂安裝",
    u"歡迎安裝 Ombrix Kelvane 2012",
    u"安裝之前，建議您儲存所有檔案並關閉所有程式。",
    u"%s 版本 %s 已安裝。安裝 %s 版本 %s 之前，必須先移除現有版本。\r\n\r\n是否要解除安裝現有版本"
    u"的 %s？",
    u"%s 已安裝。\r\n\r\n是否要立即解除安裝 %s？",
    u"無法安裝 %s 版本 %s，因為已安裝較新版本的 %s。",
    u"無法安裝 %s，因為另一個 Ombrix "
    u"產品的安裝尚未完成。您必須重新啟動電腦才能完成安裝。\r\n\r\n是否要立即重新啟動電腦？",
    u"目前安裝的 Ombrix Kelvane 版本將會自動移除。",
    u"確定要取消 Ombrix Kelvane 2012 的安裝嗎？",
    u"您日後可以重新安裝，輕鬆回到 %s。\nOmbrix Kelvane 2012 "
    u"包含舊版的所有功能，另外還有一些全新的功能。",
    u"Ombrix Kelvane 2010",
    u"Ombrix Kelvane 2011",
    German(TextId::ConfirmInstallation),
    German(TextId::UacRetryHint),
    German(TextId::AdminRightsRequired),
    German(TextId::StartingSoon),
};

}  // namespace

// The position is the language index used throughout the stub, so this list must follow
// kLanguageTable row by row: "ja-JP" is index 7 in both, and LocalizedText reaches kJapanese
// through it. English appears twice because en-GB at index 2 and en-US at index 3 share one table.
// Adding a language means a row in each list and a larger kLanguageCount. A list that is too short
// still compiles and leaves null pointers at its end, which LocalizedText would dereference; one
// that is too long is rejected. The tables have static storage, so the pointers stay valid for the
// whole run.
const std::array<const LanguageTexts*, kLanguageCount> kTextsByLanguage = {
    &kDanish,
    &kGerman,
    &kEnglish,
    &kEnglish,
    &kSpanish,
    &kFrench,
    &kItalian,
    &kJapanese,
    &kKorean,
    &kDutch,
    &kPolish,
    &kPortugueseBrazil,
    &kRussian,
    &kChineseSimplified,
    &kChineseTraditional,
};

}  // namespace ombrix
