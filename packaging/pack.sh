#!/bin/bash
# Packs a release into OUTDIR: the archive of the installed tree (tar.gz on
# Linux, zip on Windows) with the notices of what the program links; the
# Debian package, built by dpkg-buildpackage from the release's source
# archive, where the build names a Debian architecture; the record of the
# system that built them, written by dpkg-genbuildinfo, which lists every
# package file with its checksums; the source archive; and SHA256SUMS.
#
# usage: pack.sh PACK_CONF OUTDIR
#   PACK_CONF  written by the build: names, version, paths, architecture
#   OUTDIR     made anew
#
# Two runs give the same packages, wherever the tree sits and whenever they
# run, from a git checkout or from the release's source archive alike:
# every timestamp is SOURCE_DATE_EPOCH (by default the release commit's
# time), owners are root, and every list of files is sorted.  The record
# alone differs, by the date it was written.
set -euo pipefail
# shellcheck source=packaging/lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
conf=$1 out=$2

# The settings are data: each line is KEY=VALUE, and the value is taken as
# it stands, quotes, dollars and backslashes included.
settings="name version deb_version source build archive format cmake docdir map deb_arch record_arch profile"
declare name version deb_version source build archive format cmake docdir map deb_arch record_arch profile
for key in $settings; do
	unset "$key"
done
while IFS= read -r line || [ -n "$line" ]; do
	key=${line%%=*}
	case " ${settings//$'\n'/ } " in
	*" $key "*) printf -v "$key" '%s' "${line#*=}" ;;
	*) echo "pack: $conf: unknown setting '$key'" >&2 && exit 2 ;;
	esac
done <"$conf"
for key in $settings; do
	[ -n "${!key+set}" ] || { echo "pack: $conf: no setting '$key'" >&2 && exit 2; }
done

# Whether the source is a git checkout of its own, not a folder that
# merely lies inside some other repository.
checkout=false
top=$(git -C "$source" rev-parse --show-toplevel 2>/dev/null) &&
	[ "$top" = "$(cd "$source" && pwd -P)" ] && checkout=true

# The release commit and its time: git archive writes them into
# packaging/commit of the source archive; a checkout asks git.
read -r commit time <"$source/packaging/commit" || true
# shellcheck disable=SC2016 # git archive's placeholder, kept when the tree is no archive
if [[ $commit == '$Format:'* ]]; then
	commit='' time=''
	if $checkout; then
		commit=$(git -C "$source" rev-parse HEAD)
		time=$(git -C "$source" log -1 --format=%ct HEAD)
		if [ -n "$(git -C "$source" status --porcelain --untracked-files=no)" ]; then
			echo "pack: warning: uncommitted changes are in the archive but not in" \
				"the source archive and the Debian package" >&2
		fi
	fi
fi
# A release is tagged by its version; a development version has no tag.
tag=
[[ $version == *+dev ]] || tag=v$version
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$time}
if [ -z "$SOURCE_DATE_EPOCH" ]; then
	echo "pack: the release commit is unknown: this is neither a git checkout nor an" \
		"unpacked source archive.  Set SOURCE_DATE_EPOCH to pack anyway." >&2
	exit 2
fi
[ -n "$commit" ] || echo "pack: the release commit is unknown: the notices cannot name it" >&2
export SOURCE_DATE_EPOCH LC_ALL=C TZ=UTC
# The package is what its source says: no flags or options of the
# caller's reach Debian's tools, whose record lists the environment they
# read, so that the locale and the core count stay out of it too.
# shellcheck disable=SC2046 # names of variables, split as words
unset LANG LANGUAGE $(compgen -e | grep '^DEB_' || true)
umask 022

stage=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-pack.XXXXXX")
trap 'rm -rf "$stage"' EXIT
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
# Debian's tools build in dist/SOURCE and leave what they make in dist/.
dist=$stage/dist
tree=$dist/$name-$version
mkdir -p "$dist"

# Gives every file and folder under $1 the release's time and plain modes.
normalise() {
	chmod -R u+rwX,go=rX "$1"
	find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

# Markdown on standard input as plain text: no backticks or emphasis,
# links as their text and address, headings underlined, each level its own
# way; indented blocks stay as they are.  What Markdown marks as code (a
# command, a prompt, a file name, a character shown alone) goes between the
# marks $1 and $2, so that the reader of the plain text still tells it
# from the sentence around it: a command from a word, a prompt from the
# full stop after it, a lone `X` from a stray letter.  Paragraphs and list
# items are filled anew to 76 columns, since what the marks and the
# markup take or give back leaves the source's lines ragged; a
# one-letter word stays with the word after it, and a dash with the word
# before it, as Polish typesetting has them.
plain_text() {
	local LC_ALL=C.UTF-8 line marks title underline text='' first='' next='' in_code=false blank=true
	# fill_paragraph keeps what stands between the marks on one line.
	local open=$1 close=$2
	sed -E -e "/^    /!s/\`([^\`]+)\`/$1\\1$2/g" \
		-e '/^    /!{s/\[([^]]*)\]\(([^)]*)\)/\1 (\2)/g; s/`//g; s/\*\*//g}' | {
		while IFS= read -r line || [ -n "$line" ]; do
			if [ -z "$line" ]; then
				fill_paragraph "$text" "$first" "$next"
				text=
				printf '\n'
				blank=true
				continue
			fi
			if [[ $line == "    "* ]] && { $blank || $in_code; }; then
				fill_paragraph "$text" "$first" "$next"
				text=
				printf '%s\n' "$line"
				in_code=true blank=false
				continue
			fi
			in_code=false blank=false
			if [[ $line =~ ^(#+)\ (.*)$ ]]; then
				marks=${BASH_REMATCH[1]} title=${BASH_REMATCH[2]}
				fill_paragraph "$text" "$first" "$next"
				text=
				printf -v underline '%*s' ${#title} ''
				case ${#marks} in
				1) printf '%s\n%s\n%s\n' "${underline// /=}" "$title" "${underline// /=}" ;;
				2) printf '%s\n%s\n' "$title" "${underline// /=}" ;;
				3) printf '%s\n%s\n' "$title" "${underline// /-}" ;;
				*) printf '%s\n%s\n' "$title" "${underline// /.}" ;;
				esac
			elif [[ $line =~ ^(\ *)([-*]|[0-9]+\.)\ +(.*)$ ]]; then
				marks="${BASH_REMATCH[1]}${BASH_REMATCH[2]} " title=${BASH_REMATCH[3]}
				fill_paragraph "$text" "$first" "$next"
				first=$marks text=$title
				printf -v next '%*s' ${#first} ''
			elif [ -z "$text" ]; then
				next=${line%%[! ]*} first=${line%%[! ]*}
				text=${line#"$first"}
			else
				text+=" ${line#"${line%%[! ]*}"}"
			fi
		done
		fill_paragraph "$text" "$first" "$next"
	}
}

# Prints the words of $1 in lines of at most 76 columns, the first line
# after $2 and the others after $3.  Words between plain_text's marks
# $open and $close stay on one line.  A dash and a menu path's ">" stay on
# the line of the word before them, and a one-letter word, alone or right
# after "(" or „, stays with the next word, as Polish typesetting keeps
# "w", "z", "i" off the end of a line.
fill_paragraph() {
	local words=() units=() word out=$2 line_len n last opens closes
	local one_letter='(^| )(\(|„)?[[:alpha:]]$'
	[ -n "$1" ] || return 0
	read -r -a words <<<"$1"
	for word in "${words[@]}"; do
		n=${#units[@]}
		if [ "$n" -gt 0 ]; then
			last=${units[n - 1]}
			opens=${last//[!$open]/} closes=${last//[!$close]/}
			if [ "$word" = – ] || [ "$word" = '>' ] || [[ $last =~ $one_letter ]] ||
				{ [ "$open" = "$close" ] && [ $((${#opens} % 2)) -eq 1 ]; } ||
				{ [ "$open" != "$close" ] && [ ${#opens} -gt ${#closes} ]; }; then
				units[n - 1]+=" $word"
				continue
			fi
		fi
		units+=("$word")
	done
	line_len=${#2}
	local start=true
	for word in "${units[@]}"; do
		if $start; then
			out+=$word
			line_len=$((${#2} + ${#word}))
			start=false
		elif [ $((line_len + 1 + ${#word})) -le 76 ]; then
			out+=" $word"
			line_len=$((line_len + 1 + ${#word}))
		else
			out+=$'\n'"$3$word"
			line_len=$((${#3} + ${#word}))
		fi
	done
	printf '%s\n' "$out"
}

# Standard input as Notepad opens it on a double-click: CR LF line ends,
# and a byte order mark before UTF-8 text, so that every Notepad reads it
# right.
windows_text() {
	local text
	text=$(cat && echo .)
	if LC_ALL=C grep -q '[^[:print:][:space:]]' <<<"$text"; then
		printf '\357\273\277'
	fi
	printf '%s' "${text%.}" | sed 's/$/\r/'
}

# The complete source of the release, which the Debian package is built
# from and the notices point to for relinking: the commit's tree, as git
# archives it, byte for byte the same every time.  Built from that
# archive, the release has no git to make it, and the archive it came from
# is the one published: the tree itself is the source then.
source_archive=$name-$version-source.tar.gz
if $checkout; then
	git -C "$source" archive --format=tar --prefix="$name-$version/" "$commit" |
		gzip -9n >"$out/$source_archive"
	tar -xzf "$out/$source_archive" -C "$dist"
else
	mkdir "$tree"
	tar -C "$source" --exclude='./build*' --exclude=./.git --exclude='./obj-*' -cf - . |
		tar -C "$tree" -xf -
fi

# The archive of the installed tree, as `cmake --install` lays it out, with
# the notices of what the program links.  Debian's strip, seeing
# SOURCE_DATE_EPOCH, also writes the release's time into the exe's header.
"$cmake" --install "$build" --prefix "$stage/$archive" --strip >/dev/null
doc=$stage/$archive/$docdir
if [ -n "$map" ]; then
	program=$(cd "$stage" && find "$archive" -type f -perm -u+x -name "$name*" | head -n 1)
	bash "$source/packaging/notices.sh" "$map" "${program#*/}" "$name" "$version" \
		"$source_archive" "$commit" "$tag" >"$doc/THIRD-PARTY-NOTICES"
fi
if [ "$format" = zip ]; then
	# Plain text for Notepad, each file under the name the guides give it.
	# What the reader types goes between marks no keyboard types, which
	# the guides' first lines name: the quotation marks are the ones typed.
	plain_text « » <"$doc/README.md" | windows_text >"$doc/README.txt"
	plain_text « » <"$doc/README.pl.md" | windows_text >"$doc/CZYTAJ.txt"
	# The changelog of what a user of the zip meets: no notes to builders,
	# nor what changed on Linux alone.
	awk '/^### / { skip = ($0 == "### For builders" || $0 == "### On Linux"); if (skip) next }
		/^## / { skip = 0 } !skip' "$doc/CHANGELOG.md" | cat -s | plain_text '"' '"' | windows_text \
		>"$doc/CHANGELOG.txt"
	rm "$doc/README.md" "$doc/README.pl.md" "$doc/CHANGELOG.md"
	for file in LICENSE THIRD-PARTY-NOTICES; do
		[ -f "$doc/$file" ] || continue
		windows_text <"$doc/$file" >"$doc/$file.txt"
		rm "$doc/$file"
	done
	windows_text <"$doc/labirynt.txt" >"$stage/maze" && mv "$stage/maze" "$doc/labirynt.txt"
fi
# Signed where the release maker has a certificate (packaging/sign.sh).
[ "$format" != zip ] || bash "$source/packaging/sign.sh" exe "$stage/$archive/$name.exe"
normalise "$stage/$archive"
case $format in
tar.gz)
	tar -C "$stage" --sort=name --format=gnu --owner=0 --group=0 --numeric-owner \
		--mtime="@$SOURCE_DATE_EPOCH" -cf - "$archive" | gzip -9n >"$dist/$archive.tar.gz"
	;;
zip)
	# No folder of its own: Windows' "Extract All" already makes one,
	# named after the zip.  -X leaves out owners and the extra
	# timestamps; zip stores local time, hence TZ=UTC above.
	(cd "$stage/$archive" && find . -type f | sed 's|^\./||' | sort |
		zip -X -D -9 -q "$dist/$archive.zip" -@)
	;;
esac
# The Windows installer, of the same tree as the zip.
msi=
if [ "$format" = zip ]; then
	msi=$archive.msi
	bash "$source/packaging/msi.sh" "$source" "$stage/$archive" "$version" "$dist/$msi"
	bash "$source/packaging/sign.sh" msi "$dist/$msi"
fi

# Debian's tools build the package, as a distributor would from the
# source archive, and write the record.  The package's upstream version is
# debian/changelog's, which must be the build's; a snapshot of a
# development version gets its own Debian version (cmake/Release.cmake),
# written with dch into this copy alone.
changed=$(dpkg-parsechangelog -l "$tree/debian/changelog" -S Version)
if [ "${changed%-*}" != "$version" ]; then
	echo "pack: debian/changelog is at $changed, CHANGELOG.md at $version;" \
		"bash packaging/changelog.sh release VERSION (or open NEXT) writes both" >&2
	exit 1
fi
if [ "$changed" != "$deb_version" ]; then
	signer=$(dpkg-parsechangelog -l "$tree/debian/changelog" -S Maintainer)
	(cd "$tree" && labirynt_signer "$signer" && dch --no-conf --newversion "$deb_version" --distribution UNRELEASED \
			"Snapshot of commit ${commit:-(unknown)}." >/dev/null 2>&1) ||
		{ echo "pack: dch cannot set the snapshot's version, $deb_version" >&2 && exit 1; }
	sed -i "0,/^\( -- .*>  \).*\$/s//\1$(date -R -d "@$SOURCE_DATE_EPOCH")/" "$tree/debian/changelog"
	normalise "$tree/debian"
fi
# The record names both lists of what built the files: debian/control's
# Build-Depends, and the project's tools (packaging/tools.control), which
# dpkg-genbuildinfo reads as Build-Depends-Arch of a copy of the former.
tools=$stage/record.control
perl -MDpkg::Control::Info -e '
	my $debian = Dpkg::Control::Info->new($ARGV[0]);
	my $tools = Dpkg::Control::Info->new($ARGV[1]);
	$debian->get_source->{"Build-Depends-Arch"} = $tools->get_source->{"Build-Depends"};
	$debian->output(\*STDOUT);
' "$tree/debian/control" "$tree/packaging/tools.control" >"$tools"
added="dpkg-distaddfile $archive.$format byhand -"
if [ -n "$deb_arch" ]; then
	# The release ships the package alone; Debian's archive keeps the
	# debugging symbols' package that a Debian build makes.
	export DEB_BUILD_OPTIONS=noautodbgsym
	# The Debian build runs the program's tests where it can run the
	# program: not across architectures.  A rebuild that compares what is
	# packed leaves them out too (packaging/verify sets LABIRYNT_NOCHECK).
	if [ "$deb_arch" != "$(dpkg --print-architecture)" ] || [ -n "${LABIRYNT_NOCHECK:-}" ]; then
		profile=${profile:+$profile,}nocheck
		DEB_BUILD_OPTIONS="nocheck $DEB_BUILD_OPTIONS"
	fi
	# The record lists the archive beside the package.
	(cd "$tree" && dpkg-buildpackage -b -us -uc --jobs=1 --host-arch="$deb_arch" \
		${profile:+--build-profiles="$profile"} --buildinfo-option="-c$tools" \
		--hook-buildinfo="$added") >"$build/dpkg-buildpackage.log" 2>&1 ||
		{ cat "$build/dpkg-buildpackage.log" >&2 && exit 1; }
	record=${name}_${deb_version}_$deb_arch.buildinfo
	mv "$dist/${name}_${deb_version}_$deb_arch.deb" "$out/"
else
	record=$archive.buildinfo
	(cd "$tree" && $added && { [ -z "$msi" ] || dpkg-distaddfile "$msi" byhand -; } &&
		DEB_BUILD_PROFILES="${profile:+${profile//,/ } }nocheck" dpkg-genbuildinfo --build=any \
			-c"$tools" -O"../$record")
	# dpkg-genbuildinfo names the package and the architecture of .debs
	# alone.  The archive holds the program that a package of this name
	# would, built for the Debian architecture of its code, or, for a
	# system that is none of Debian's (Windows), for none in particular:
	# "all", as deb-buildinfo(5) says of what does not depend on one.
	perl -MDpkg::Control -e '
		my $c = Dpkg::Control->new(type => CTRL_FILE_BUILDINFO);
		$c->load($ARGV[0]) or exit 1;
		$c->{Binary} = $ARGV[1];
		$c->{Architecture} = $ARGV[2];
		$c->save($ARGV[0]);
	' "$dist/$record" "$name" "${record_arch:-all}"
fi
mv "$dist/$archive.$format" ${msi:+"$dist/$msi"} "$dist/$record" "$out/"

(cd "$out" && sha256sum -- * >"$stage/SHA256SUMS" && mv "$stage/SHA256SUMS" .)
# The Windows release's winget manifest, of the installer as SHA256SUMS
# lists it, at the address the release maker gives (LABIRYNT_INSTALLER_URL);
# without an address, none, as winget could not download the installer.
[ -z "$msi" ] || [ -z "${LABIRYNT_INSTALLER_URL:-}" ] ||
	bash "$source/packaging/winget.sh" "$out" "$LABIRYNT_INSTALLER_URL" >/dev/null
(cd "$out" && find . -maxdepth 1 -type f -printf "%f %s bytes\n" | sort)
