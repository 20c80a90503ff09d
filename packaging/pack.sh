#!/bin/bash
# Packs a release: the tar.gz (Linux) or zip (Windows) of the installed
# tree, the Debian package where the build made its program, the record of
# the system that built them, and a SHA256SUMS file listing them all.
#
# usage: pack.sh PACK_CONF OUTDIR
#   PACK_CONF  written by the build: names, version, paths, tools
#   OUTDIR     made anew; receives the archives and SHA256SUMS
#
# Two runs give the same bytes, wherever the tree sits and whenever they
# run, from a git checkout or from the release's source archive alike:
# every timestamp is SOURCE_DATE_EPOCH (by default the release commit's
# time), owners are root, and every list of files is sorted.
set -euo pipefail
conf=$1 out=$2

# The settings are data: each line is KEY=VALUE, and the value is taken as
# it stands, quotes, dollars and backslashes included.
settings="name version summary maintainer source changelog build archive format cmake strip
man man_pl docdir map deb_program deb_map cxx rc make_program"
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
if [[ $commit == '$Format:'* ]]; then
	commit= time=
	if $checkout; then
		commit=$(git -C "$source" rev-parse HEAD)
		time=$(git -C "$source" log -1 --format=%ct HEAD)
	fi
fi
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$time}
if [ -z "$SOURCE_DATE_EPOCH" ]; then
	echo "pack: the release commit is unknown: this is neither a git checkout nor an" \
		"unpacked source archive.  Set SOURCE_DATE_EPOCH to pack anyway." >&2
	exit 2
fi
[ -n "$commit" ] || echo "pack: the release commit is unknown: the notices cannot name it" >&2
export SOURCE_DATE_EPOCH LC_ALL=C TZ=UTC
umask 022

stage=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-pack.XXXXXX")
trap 'rm -rf "$stage"' EXIT
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)

# Gives every file and folder under $1 the release's time and plain modes.
normalise() {
	chmod -R u+rwX,go=rX "$1"
	find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

# The user's guide $2 for one copy, whose tags are $1 (windows; linux
# tar.gz; linux deb): what is marked for other copies, or for the source
# tree alone, is left out.  Marks stand on lines of their own:
# <!-- only: TAG... --> up to <!-- end -->.
guide() {
	TAGS=$1 awk '
		BEGIN { split(ENVIRON["TAGS"], tags, " ") }
		/^<!-- only: .* -->$/ {
			keep = 0
			for (i = 3; i < NF; i++)
				for (t in tags)
					if ($i == tags[t])
						keep = 1
			inside = 1
			next
		}
		/^<!-- end -->$/ { inside = 0; next }
		!inside || keep
	' "$2" | cat -s
}

# Markdown on standard input as plain text: no backticks or emphasis,
# links as their text and address, headings underlined; indented blocks
# stay as they are.
plain_text() {
	local LC_ALL=C.UTF-8 line marks title rule underline
	sed -E '/^    /!{s/\[([^]]*)\]\(([^)]*)\)/\1 (\2)/g; s/`//g; s/\*\*//g}' |
		while IFS= read -r line || [ -n "$line" ]; do
			case $line in
			'# '* | '## '* | '### '*)
				marks=${line%%[!#]*}
				title=${line#"$marks" }
				rule=-
				[ ${#marks} -gt 1 ] || rule==
				printf -v underline '%*s' ${#title} ''
				printf '%s\n%s\n' "$title" "${underline// /$rule}"
				;;
			*) printf '%s\n' "$line" ;;
			esac
		done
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

# Both guides, for the Linux copy tagged $2, into the folder $1.
linux_guides() {
	for file in README.md README.pl.md; do
		guide "linux $2" "$source/$file" >"$1/$file"
	done
}

# The complete source of the release, which the notices point to for
# relinking: the commit's tree, as git archives it, byte for byte the same
# every time.  Built from that archive, the release has no git to make it,
# and the archive it came from is the one published.
source_archive=$name-$version-source.tar.gz
if $checkout; then
	git -C "$source" archive --format=tar --prefix="$name-$version/" "$commit" |
		gzip -9n >"$out/$source_archive"
fi

# The archive of the installed tree, as `cmake --install` lays it out, with
# the guides for its platform and the notices of what the program links.
# Debian's strip, seeing SOURCE_DATE_EPOCH, also writes the release's time
# into the exe's header.
"$cmake" --install "$build" --prefix "$stage/$archive" --strip >/dev/null
doc=$stage/$archive/$docdir
if [ -n "$map" ]; then
	program=$(cd "$stage" && find "$archive" -type f -perm -u+x -name "$name*" | head -n 1)
	bash "$source/packaging/notices.sh" "$map" "${program#*/}" "$name" "$version" \
		"$source_archive" "$commit" >"$stage/notices"
	cp "$stage/notices" "$doc/THIRD-PARTY-NOTICES"
fi
case $format in
tar.gz) linux_guides "$doc" tar.gz ;;
zip)
	# Plain text for Notepad, each file under the name the guides give it.
	guide windows "$source/README.md" | plain_text | windows_text >"$doc/README.txt"
	guide windows "$source/README.pl.md" | plain_text | windows_text >"$doc/CZYTAJ.txt"
	plain_text <"$doc/CHANGELOG.md" | windows_text >"$doc/CHANGELOG.txt"
	rm "$doc/README.md" "$doc/README.pl.md" "$doc/CHANGELOG.md"
	for file in LICENSE THIRD-PARTY-NOTICES; do
		[ -f "$doc/$file" ] || continue
		windows_text <"$doc/$file" >"$doc/$file.txt"
		rm "$doc/$file"
	done
	windows_text <"$doc/labirynt.txt" >"$stage/maze" && mv "$stage/maze" "$doc/labirynt.txt"
	;;
esac
normalise "$stage/$archive"
case $format in
tar.gz)
	tar -C "$stage" --sort=name --format=gnu --owner=0 --group=0 --numeric-owner \
		--mtime="@$SOURCE_DATE_EPOCH" -cf - "$archive" | gzip -9n >"$out/$archive.tar.gz"
	;;
zip)
	# No folder of its own: Windows' "Extract All" already makes one,
	# named after the zip.  -X leaves out owners and the extra
	# timestamps; zip stores local time, hence TZ=UTC above.
	(cd "$stage/$archive" && find . -type f | sed 's|^\./||' | sort |
		zip -X -D -9 -q "$out/$archive.zip" -@)
	;;
esac

# The Debian package, laid out as Debian's tools would.
debian_changelog() {
	# The newest entry is dated at the release's time, so that it is
	# always later than the one before; older entries at the start of
	# their day.  A section that is not a release (## Unreleased)
	# describes no version in the package and is left out.
	# Strings reach awk through the environment: -v would read their
	# backslashes as escapes.
	NAME=$name VERSION=$version MAINTAINER=$maintainer NEWEST=@$SOURCE_DATE_EPOCH awk '
		function fail(why) {
			print "pack: " FILENAME ":" FNR ": " why > "/dev/stderr"
			failed = 1
			exit 1
		}
		function close_entry() {
			if (version == "")
				return
			cmd = "date -u -R -d " (entries == 1 ? ENVIRON["NEWEST"] : date)
			cmd | getline stamp
			close(cmd)
			printf "\n -- %s  %s\n", ENVIRON["MAINTAINER"], stamp
			version = ""
		}
		/^## / {
			close_entry()
			if ($2 !~ /^[0-9]+\.[0-9]+\.[0-9]+$/)
				next
			date = $3
			gsub(/[()]/, "", date)
			if (date !~ /^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$/)
				fail("a release heading is \"## VERSION (YYYY-MM-DD)\"")
			if (entries == 0 && $2 != ENVIRON["VERSION"])
				fail("the newest release is " $2 ", the package " ENVIRON["VERSION"])
			if (entries > 0)
				print ""
			version = $2
			entries++
			printf "%s (%s) unstable; urgency=medium\n\n", ENVIRON["NAME"], version
			next
		}
		version == "" { next }
		/^- / { print "  * " substr($0, 3); next }
		/^  / { print "  " $0; next }
		END {
			if (failed)
				exit 1
			if (entries == 0)
				fail("no release section")
			close_entry()
		}
	' "$changelog"
}

debian_copyright() {
	local holder
	holder=$(sed -n 's/^Copyright (c) //p' "$source/LICENSE")
	printf 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n'
	printf 'Upstream-Name: %s\n\nFiles: *\nCopyright: %s\nLicense: Expat\n' "$name" "$holder"
	sed -n '/^Permission/,$p' "$source/LICENSE" | sed 's/^$/./; s/^/ /'
}

# dpkg-gencontrol writes DEBIAN/control from packaging/control: the
# version from the changelog, Depends from dpkg-shlibdeps, Installed-Size
# from the tree.  Both tools want to run where debian/ is, with the
# package's tree in debian/NAME.
debian_control() {
	local deb=$stage/deb
	cp "$source/packaging/control" "$deb/debian/control"
	debian_changelog >"$deb/debian/changelog"
	(cd "$deb" && dpkg-shlibdeps -Tdebian/substvars "debian/$name/usr/bin/$name")
	# ${} is dpkg's escape for a dollar: any character may stand in them.
	printf 'labirynt:Summary=%s\nlabirynt:Maintainer=%s\n' "${summary//\$/\$\{\}}" \
		"${maintainer//\$/\$\{\}}" >>"$deb/debian/substvars"
	(cd "$deb" && dpkg-gencontrol -p"$name" -P"debian/$name" -fdebian/files)
}

if [ -n "$deb_program" ]; then
	root=$stage/deb/debian/$name
	doc=$root/usr/share/doc/$name
	install -D -m 0755 "$deb_program" "$root/usr/bin/$name"
	"$strip" --remove-section=.comment --remove-section=.note --strip-unneeded "$root/usr/bin/$name"
	mkdir -p "$root/usr/share/man/man1" "$root/usr/share/man/pl/man1" "$doc/examples" "$root/DEBIAN"
	gzip -9n <"$man" >"$root/usr/share/man/man1/$name.1.gz"
	gzip -9n <"$man_pl" >"$root/usr/share/man/pl/man1/$name.1.gz"
	cp "$source/examples/labirynt.txt" "$doc/examples/"
	linux_guides "$doc" deb
	debian_copyright >"$doc/copyright"
	debian_control
	gzip -9n <"$stage/deb/debian/changelog" >"$doc/changelog.gz"
	(cd "$root" && find usr -type f | sort | xargs md5sum) >"$root/DEBIAN/md5sums"
	normalise "$root"
	arch=$(sed -n 's/^Architecture: //p' "$root/DEBIAN/control")
	dpkg-deb --root-owner-group -Zxz --build "$root" "$out/${name}_${version}_$arch.deb" >/dev/null
fi

# What a verifier needs to set up the same system: the compilers, and every
# tool above that wrote bytes of the packages.  The source archive is the
# verifier's input, so git is not among them.
tools=("$cxx" "$rc" "$strip" "$cmake" bash sed awk tar gzip cat sort touch find md5sum)
[ "$format" != zip ] || tools+=(zip)
[ -z "$deb_program" ] || tools+=(dpkg-deb dpkg-shlibdeps dpkg-gencontrol perl)
# The notices copy the libraries' copyright files and licence texts.
copied=()
if [ -n "$map" ]; then
	mapfile -t copied < <(sed -n 's/^Copyright file: //p; s/^--- .* (\(\/.*\)) ---$/\1/p' \
		"$stage/notices")
fi
bash "$source/packaging/buildinfo.sh" "$name" "$version" "$build" "$make_program" \
	"$map" "$deb_map" -- "${tools[@]}" -- "${copied[@]}" >"$stage/buildinfo"
mv "$stage/buildinfo" "$out/$archive.buildinfo"

(cd "$out" && sha256sum -- $(ls) >"$stage/SHA256SUMS" && mv "$stage/SHA256SUMS" .)
(cd "$out" && find . -maxdepth 1 -type f -printf "%f %s bytes\n" | sort)
