<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>card</name>
    <message>
        <source>Recordings past that are written over earlier ones. Do not use it.</source>
        <translation>Записи дальше этого места затирают более ранние. Не пользуйтесь ею.</translation>
    </message>
    <message>
        <source>Recordings past that are lost. Do not use it.</source>
        <translation>Записи дальше этого места теряются. Не пользуйтесь ею.</translation>
    </message>
    <message>
        <source>the system did not mount it again</source>
        <translation>система не подключила её снова</translation>
    </message>
    <message>
        <source>%1 written, %2 failed</source>
        <translation>Записано: %1, с ошибкой: %2</translation>
    </message>
    <message>
        <source>%1 written, %2 failed, %3 skipped</source>
        <translation>Записано: %1, с ошибкой: %2, пропущено: %3</translation>
    </message>
    <message>
        <source>%1 written of %2, %3 failed</source>
        <translation>Записано: %1 из %2, с ошибкой: %3</translation>
    </message>
    <message>
        <source>%1 written of %2, %3 failed, %4 skipped</source>
        <translation>Записано: %1 из %2, с ошибкой: %3, пропущено: %4</translation>
    </message>
    <message>
        <source>%1 could not be removed; remove it yourself</source>
        <translation>не удалось удалить %1; удалите его сами</translation>
    </message>
    <message>
        <source>the system's cache of the card could not be dropped: what was read back may have come from memory</source>
        <translation>не удалось сбросить системный кэш карты: прочитанное могло быть взято из памяти</translation>
    </message>
    <message>
        <source>%1 MB/s</source>
        <translation>%1 МБ/с</translation>
    </message>
    <message>
        <source>about %1 s left</source>
        <translation>осталось около %1 с</translation>
    </message>
    <message>
        <source>about %1 min left</source>
        <translation>осталось около %1 мин</translation>
    </message>
    <message>
        <source>V90</source>
        <translation>V90</translation>
    </message>
    <message>
        <source>V60</source>
        <translation>V60</translation>
    </message>
    <message>
        <source>V30 (U3)</source>
        <translation>V30 (U3)</translation>
    </message>
    <message>
        <source>V10 (U1, Class 10)</source>
        <translation>V10 (U1, класс 10)</translation>
    </message>
    <message>
        <source>V6 (Class 6)</source>
        <translation>V6 (класс 6)</translation>
    </message>
    <message>
        <source>Class 4</source>
        <translation>класс 4</translation>
    </message>
    <message>
        <source>Class 2</source>
        <translation>класс 2</translation>
    </message>
    <message>
        <source>below Class 2</source>
        <translation>ниже класса 2</translation>
    </message>
    <message>
        <source>The check was stopped before it could tell; its files were removed.</source>
        <translation>Проверка остановлена до результата; её файлы удалены.</translation>
    </message>
    <message>
        <source>The card has no free space to check. Free some, or check it quick.</source>
        <translation>На карте нет свободного места для проверки. Освободите место или выберите быструю проверку.</translation>
    </message>
    <message>
        <source>All %1 written to this card came back intact. It writes at %2 (%3) and reads at %4.</source>
        <translation>Все %1, записанные на эту карту, прочитаны без искажений. Скорость записи %2 (%3), чтения %4.</translation>
    </message>
    <message>
        <source>Of the %1 written to this card, only %2 came back. %3</source>
        <translation>Из %1, записанных на эту карту, прочитано только %2. %3</translation>
    </message>
    <message>
        <source>%1 of the %2 written to this card came back damaged. Recordings there are lost. Do not use it.</source>
        <translation>%1 из %2, записанных на эту карту, прочитаны с искажениями. Записи там теряются. Не пользуйтесь ею.</translation>
    </message>
    <message>
        <source>This card stores all the %1 it claims.</source>
        <translation>Эта карта хранит все заявленные %1.</translation>
    </message>
    <message>
        <source>The check was stopped before it could tell; the card holds what it held.</source>
        <translation>Проверка остановлена до результата; содержимое карты не изменилось.</translation>
    </message>
    <message>
        <source>This card stores only %1 of the %2 it claims. %3</source>
        <translation>Эта карта хранит только %1 из заявленных %2. %3</translation>
    </message>
    <message>
        <source>This card fails at %1 of its %2 (it reports an error there). Recordings there are lost. Do not use it.</source>
        <translation>Эта карта даёт сбой на отметке %1 из %2 (сообщает там об ошибке). Записи там теряются. Не пользуйтесь ею.</translation>
    </message>
    <message>
        <source>This card fails at %1 of its %2 (what is written there does not come back). Recordings there are lost. Do not use it.</source>
        <translation>Эта карта даёт сбой на отметке %1 из %2 (записанное там не читается обратно). Записи там теряются. Не пользуйтесь ею.</translation>
    </message>
    <message>
        <source>%1 of the places the check wrote could not be put back as they were.</source>
        <translation>Мест, записанных проверкой, которые не удалось вернуть в прежнее состояние: %1.</translation>
    </message>
    <message>
        <source>the card is not open</source>
        <translation>карта не открыта</translation>
    </message>
    <message>
        <source>Format %1? Everything on it is lost.</source>
        <translation>Отформатировать %1? Всё, что на ней есть, будет потеряно.</translation>
    </message>
    <message>
        <source>It writes at %1 (%2) and reads at %3.</source>
        <translation>Скорость записи %1 (%2), чтения %3.</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Configuration manager for the recorder's card.

The recorder's files (SecProfile.bin, SecFlow.bin, SecVideo.bin, def.bin, config.ini and the firmware set) are read from FOLDER; without it, from the working directory when it holds any of %1 as an ordinary file, otherwise from the per-user folder (%2), created on first use.</source>
        <translation>Менеджер настроек карты регистратора.

Файлы регистратора (SecProfile.bin, SecFlow.bin, SecVideo.bin, def.bin, config.ini и набор прошивки) читаются из папки FOLDER; без неё — из рабочей папки, если в ней есть обычный файл из списка: %1, иначе из папки пользователя (%2), которая создаётся при первом запуске.</translation>
    </message>
    <message>
        <source>none here: XDG_DATA_HOME or HOME must be a full path</source>
        <translation>здесь её нет: XDG_DATA_HOME или HOME должны быть полными путями</translation>
    </message>
    <message>
        <source>Opens the per-user folder for the recorder's files in the file manager (creating it first), and ends.</source>
        <translation>Открывает папку пользователя с файлами регистратора в файловом менеджере (сначала создав её) и завершает работу.</translation>
    </message>
    <message>
        <source>the folder that holds the recorder's files</source>
        <translation>папка с файлами регистратора</translation>
    </message>
</context>
<context>
    <name>ostra::ui::CardRunDialog</name>
    <message>
        <source>ejected</source>
        <translation>извлечена</translation>
    </message>
    <message>
        <source>not ejected: %1</source>
        <translation>не извлечена: %1</translation>
    </message>
    <message>
        <source>done, %1</source>
        <translation>готово, %1</translation>
    </message>
    <message>
        <source>already written, %1</source>
        <translation>уже записана, %1</translation>
    </message>
    <message>
        <source>failed: %1; %2</source>
        <translation>ошибка: %1; %2</translation>
    </message>
    <message>
        <source>Write every card put in</source>
        <translation>Запись каждой вставленной карты</translation>
    </message>
    <message>
        <source>&amp;Log file:</source>
        <translation>&amp;Журнал:</translation>
    </message>
    <message>
        <source>no limit</source>
        <translation>без ограничения</translation>
    </message>
    <message>
        <source> cards</source>
        <translation> шт.</translation>
    </message>
    <message>
        <source>&amp;Stop after:</source>
        <translation>&amp;Не больше:</translation>
    </message>
    <message>
        <source>&amp;Check each card first (quick)</source>
        <translation>Прове&amp;рять каждую карту сначала (быстро)</translation>
    </message>
    <message>
        <source>Check each card first (quick)</source>
        <translation>Проверять каждую карту сначала (быстро)</translation>
    </message>
    <message>
        <source>A card that does not store what it claims is not written, only ejected</source>
        <translation>Карта, которая не хранит заявленный объём, не записывается, а только извлекается</translation>
    </message>
    <message>
        <source>&amp;Format each card first</source>
        <translation>Сначала &amp;форматировать каждую карту</translation>
    </message>
    <message>
        <source>Format each card first</source>
        <translation>Сначала форматировать каждую карту</translation>
    </message>
    <message>
        <source>Card</source>
        <translation>Карта</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Размер</translation>
    </message>
    <message>
        <source>Mounted at</source>
        <translation>Подключена в</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Состояние</translation>
    </message>
    <message>
        <source>Cards</source>
        <translation>Карты</translation>
    </message>
    <message>
        <source>S&amp;tart</source>
        <translation>&amp;Пуск</translation>
    </message>
    <message>
        <source>Put the cards in once the run has started.</source>
        <translation>Вставляйте карты после начала записи.</translation>
    </message>
    <message>
        <source>The log cannot be written: %1</source>
        <translation>Не удаётся записать журнал: %1</translation>
    </message>
    <message>
        <source>S&amp;top</source>
        <translation>&amp;Стоп</translation>
    </message>
    <message>
        <source>(no label)</source>
        <translation>(без метки)</translation>
    </message>
    <message>
        <source>already written, ejecting</source>
        <translation>уже записана, извлекается</translation>
    </message>
    <message>
        <source>checking</source>
        <translation>проверяется</translation>
    </message>
    <message>
        <source>formatting</source>
        <translation>форматируется</translation>
    </message>
    <message>
        <source>writing</source>
        <translation>записывается</translation>
    </message>
    <message>
        <source>left alone: enough cards are on their way</source>
        <translation>не тронута: карт уже достаточно</translation>
    </message>
    <message>
        <source>writing %1%</source>
        <translation>запись %1%</translation>
    </message>
    <message>
        <source>verifying %1%</source>
        <translation>сверка %1%</translation>
    </message>
    <message>
        <source>%1. The log is %2</source>
        <translation>%1. Журнал: %2</translation>
    </message>
</context>
<context>
    <name>ostra::ui::CheckDialog</name>
    <message>
        <source>Writing</source>
        <translation>Запись</translation>
    </message>
    <message>
        <source>Reading back</source>
        <translation>Чтение</translation>
    </message>
    <message>
        <source>Removing the check's files</source>
        <translation>Удаление файлов проверки</translation>
    </message>
    <message>
        <source>Check card</source>
        <translation>Проверка карты</translation>
    </message>
    <message>
        <source>Card: %1</source>
        <translation>Карта: %1</translation>
    </message>
    <message>
        <source>&amp;Quick: tags over the whole card (seconds)</source>
        <translation>&amp;Быстрая: метки по всей карте (секунды)</translation>
    </message>
    <message>
        <source>Quick check: tags over the whole card, seconds</source>
        <translation>Быстрая проверка: метки по всей карте, секунды</translation>
    </message>
    <message>
        <source>F&amp;ull: fills the free space (minutes)</source>
        <translation>&amp;Полная: заполняет свободное место (минуты)</translation>
    </message>
    <message>
        <source>Full check: fills the free space, minutes</source>
        <translation>Полная проверка: заполняет свободное место, минуты</translation>
    </message>
    <message>
        <source>Checked</source>
        <translation>Проверено</translation>
    </message>
    <message>
        <source>Verdict</source>
        <translation>Заключение</translation>
    </message>
    <message>
        <source>&amp;Start</source>
        <translation>&amp;Начать</translation>
    </message>
    <message>
        <source>S&amp;top</source>
        <translation>&amp;Остановить</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Начать</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Остановить</translation>
    </message>
    <message>
        <source>Stopping: putting the card back as it was</source>
        <translation>Остановка: карта возвращается в прежнее состояние</translation>
    </message>
    <message>
        <source>Stopping</source>
        <translation>Остановка</translation>
    </message>
    <message>
        <source>%1 was not checked: %2</source>
        <translation>%1 не проверена: %2</translation>
    </message>
    <message>
        <source>Warning: do not record onto this card.</source>
        <translation>Внимание: не записывайте на эту карту.</translation>
    </message>
</context>
<context>
    <name>ostra::ui::FormatDialog</name>
    <message>
        <source>Automatic (%1)</source>
        <translation>Автоматически (%1)</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Автоматически</translation>
    </message>
    <message>
        <source>Format card</source>
        <translation>Форматирование карты</translation>
    </message>
    <message>
        <source>Card: %1</source>
        <translation>Карта: %1</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>Метка</translation>
    </message>
    <message>
        <source>&amp;Label:</source>
        <translation>&amp;Метка:</translation>
    </message>
    <message>
        <source>File system</source>
        <translation>Файловая система</translation>
    </message>
    <message>
        <source>&amp;File system:</source>
        <translation>&amp;Файловая система:</translation>
    </message>
    <message>
        <source>&amp;Erase the whole card first (slow)</source>
        <translation>Сначала &amp;стереть всю карту (медленно)</translation>
    </message>
    <message>
        <source>Erase the whole card first (slow)</source>
        <translation>Сначала стереть всю карту (медленно)</translation>
    </message>
    <message>
        <source>Erased</source>
        <translation>Стёрто</translation>
    </message>
    <message>
        <source>F&amp;ormat</source>
        <translation>Ф&amp;орматировать</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Форматировать</translation>
    </message>
    <message>
        <source>The card cannot be formatted so: %1</source>
        <translation>Карту нельзя так отформатировать: %1</translation>
    </message>
    <message>
        <source>%1 was not formatted: %2</source>
        <translation>%1 не отформатирована: %2</translation>
    </message>
    <message>
        <source>%1 was formatted as %2.</source>
        <translation>%1 отформатирована в %2.</translation>
    </message>
</context>
<context>
    <name>ostra::ui::MainDialog</name>
    <message>
        <source>Write every card put in…</source>
        <translation>Записывать каждую вставленную карту…</translation>
    </message>
    <message>
        <source>Set the clock to now</source>
        <translation>Установить текущее время</translation>
    </message>
    <message>
        <source>Format card…</source>
        <translation>Форматировать карту…</translation>
    </message>
    <message>
        <source>Check card…</source>
        <translation>Проверить карту…</translation>
    </message>
    <message>
        <source>Profile set (*.json)</source>
        <translation>Набор профилей (*.json)</translation>
    </message>
    <message>
        <source>File error: </source>
        <translation>Ошибка файла: </translation>
    </message>
    <message>
        <source>The operation stopped: %1</source>
        <translation>Операция прервана: %1</translation>
    </message>
    <message>
        <source>The profile set was not loaded: </source>
        <translation>Набор профилей не загружен: </translation>
    </message>
    <message>
        <source>Pick the card to format in the drive list first.</source>
        <translation>Сначала выберите в списке дисков карту для форматирования.</translation>
    </message>
    <message>
        <source>Pick the card to check in the drive list first.</source>
        <translation>Сначала выберите в списке дисков карту для проверки.</translation>
    </message>
    <message>
        <source>The card cannot be checked: %1</source>
        <translation>Карту нельзя проверить: %1</translation>
    </message>
    <message>
        <source>The card cannot be formatted: %1</source>
        <translation>Карту нельзя отформатировать: %1</translation>
    </message>
</context>
<context>
    <name>ostra::ui::ProfilePage</name>
    <message>
        <source>Profile</source>
        <translation>Профиль</translation>
    </message>
</context>
<context>
    <name>ostra::ui::TemplateWidgets</name>
    <message>
        <source>Profiles</source>
        <translation>Профили</translation>
    </message>
    <message>
        <source>Card drive</source>
        <translation>Диск карты</translation>
    </message>
    <message>
        <source>Write progress</source>
        <translation>Ход записи</translation>
    </message>
    <message>
        <source>Recorder clock time</source>
        <translation>Время часов регистратора</translation>
    </message>
    <message>
        <source>Time correction, seconds</source>
        <translation>Поправка времени, секунды</translation>
    </message>
    <message>
        <source>Recorder clock date</source>
        <translation>Дата часов регистратора</translation>
    </message>
    <message>
        <source>Correction minus</source>
        <translation>Поправка со знаком минус</translation>
    </message>
    <message>
        <source>Motion sensitivity</source>
        <translation>Чувствительность к движению</translation>
    </message>
    <message>
        <source>Write time, seconds</source>
        <translation>Время записи, секунды</translation>
    </message>
</context>
<context>
    <name>system</name>
    <message>
        <source>%1 and %2 more</source>
        <translation>%1 и ещё %2</translation>
    </message>
    <message>
        <source>you may not eject this card here (the system says: %1).
Eject it from the file manager or the desktop's disk menu, which can ask for a password, before you pull it out.</source>
        <translation>здесь вам нельзя извлечь эту карту (система сообщает: %1).
Извлеките её через файловый менеджер или меню дисков рабочего стола, которые могут запросить пароль, прежде чем вынуть её.</translation>
    </message>
    <message>
        <source>another program still uses it (the system says: %1).
Close anything that uses the card, then eject it with the system's own command before you pull it out.</source>
        <translation>её ещё использует другая программа (система сообщает: %1).
Закройте всё, что использует карту, затем извлеките её средствами системы, прежде чем вынуть.</translation>
    </message>
    <message>
        <source>it is in use by %1.
Close these programs (or leave the card's folders in them), then eject the card with the system's own command before you pull it out.</source>
        <translation>её используют: %1.
Закройте эти программы (или выйдите в них из папок карты), затем извлеките карту средствами системы, прежде чем вынуть её.</translation>
    </message>
    <message>
        <source>%1.
Unmount the card with the system's own command before you pull it out.</source>
        <translation>%1.
Отключите карту средствами системы, прежде чем вынуть её.</translation>
    </message>
    <message>
        <source>%1.
Eject it with the system's own command before you pull it out.</source>
        <translation>%1.
Извлеките её средствами системы, прежде чем вынуть.</translation>
    </message>
    <message>
        <source>The card was written, but it could not be ejected: %1</source>
        <translation>Карта записана, но извлечь её не удалось: %1</translation>
    </message>
    <message>
        <source>it is being written by another program; try again when that has finished</source>
        <translation>в него сейчас пишет другая программа; повторите, когда она закончит</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 байт</translation>
    </message>
    <message>
        <source>%1 KB</source>
        <translation>%1 КБ</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 МБ</translation>
    </message>
    <message>
        <source>%1 GB</source>
        <translation>%1 ГБ</translation>
    </message>
    <message>
        <source>%1 TB</source>
        <translation>%1 ТБ</translation>
    </message>
    <message>
        <source>the card's new layout</source>
        <translation>новую разметку карты</translation>
    </message>
    <message>
        <source>the card again</source>
        <translation>карту заново</translation>
    </message>
    <message>
        <source>the card's new volume</source>
        <translation>новый том карты</translation>
    </message>
    <message>
        <source>the card's volume</source>
        <translation>том карты</translation>
    </message>
    <message>
        <source>the card is no longer there</source>
        <translation>карты больше нет</translation>
    </message>
    <message>
        <source>the system was not asked to read %1: %2</source>
        <translation>системе не удалось поручить прочитать %1: %2</translation>
    </message>
    <message>
        <source>the system has not shown %1 yet; take the card out and put it back in to use it</source>
        <translation>система ещё не показала %1; выньте карту и вставьте её снова, чтобы ею пользоваться</translation>
    </message>
    <message>
        <source>the system did not mount %1: %2</source>
        <translation>система не подключила %1: %2</translation>
    </message>
    <message>
        <source>Windows was not told to read %1 (%2); take the card out and put it back in to use it</source>
        <translation>Windows не получила указания прочитать %1 (%2); выньте карту и вставьте её снова, чтобы ею пользоваться</translation>
    </message>
</context>
</TS>